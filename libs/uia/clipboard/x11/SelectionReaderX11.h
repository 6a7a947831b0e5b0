#pragma once
// Reads a selection target from the program that owns it: asks for the
// conversion, waits for the answer and takes the data, piece by piece for
// an incremental (INCR) transfer. Every wait is bounded: an owner that does
// not answer, stops sending pieces or sends them without end (a byte at a
// time, each just in time) gives no result.
#include "uia/clipboard/x11/X11Connection.h"

#include <chrono>
#include <optional>

namespace Lumo::UIA::DETAIL {

class SelectionReaderX11 {
public:
    // How long an owner may take to answer, and to send the next piece.
    static constexpr std::chrono::milliseconds kAnswerTimeout{1500};
    static constexpr std::chrono::milliseconds kPieceTimeout{2000};
    // How long a whole incremental transfer may take, however steadily its
    // pieces come: the loop's other work waits meanwhile.
    static constexpr std::chrono::milliseconds kTransferTimeout{15000};
    // Larger data is not taken.
    static constexpr std::size_t kLargest = 256 * 1024 * 1024;

    struct tStatistics {
        std::size_t conversions = 0;
        std::size_t incremental = 0; // conversions that came in pieces
        std::size_t timeouts = 0;
    };

    // The converted property; nothing on refusal, time-out or a broken
    // transfer.
    static std::optional<X11Connection::tProperty>
    convert(X11Connection& x, unsigned long selection, unsigned long target, unsigned long time);
    static const tStatistics& statistics();
    // Replaces kTransferTimeout (tests); a duration of 0 restores it.
    static void setTransferTimeout(std::chrono::milliseconds timeout);

private:
    static std::optional<X11Connection::tProperty>
    receivePieces(X11Connection& x, unsigned long property, unsigned long type);
};

} // namespace Lumo::UIA::DETAIL
