#pragma once
// Reads a selection target from the program that owns it: asks for the
// conversion, waits for the answer and takes the data, piece by piece for
// an incremental (INCR) transfer. Every wait is bounded: an owner that does
// not answer, or stops sending pieces, gives no result.
#include "uia/clipboard/x11/X11Connection.h"

#include <chrono>
#include <optional>

namespace Lumo::UIA::DETAIL {

class SelectionReaderX11 {
public:
    // How long an owner may take to answer, and to send the next piece.
    static constexpr std::chrono::milliseconds kAnswerTimeout{1500};
    static constexpr std::chrono::milliseconds kPieceTimeout{2000};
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

private:
    static std::optional<X11Connection::tProperty>
    receivePieces(X11Connection& x, unsigned long property, unsigned long type);
};

} // namespace Lumo::UIA::DETAIL
