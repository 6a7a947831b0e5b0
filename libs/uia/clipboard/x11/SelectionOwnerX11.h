#pragma once
// Offers a data object to other X11 programs under a selection (CLIPBOARD
// for copy and paste, XdndSelection for drags): answers their conversion
// requests with the conventional targets (TARGETS, TIMESTAMP, MULTIPLE),
// each format's targets (SelectionFormats) and, for data larger than one
// request may carry, an incremental (INCR) transfer. Each transfer holds a
// copy of its data, so only a few run at once and a request beyond them is
// refused; a transfer whose reader stops taking pieces is abandoned after a
// few seconds. While transfers run, the loop's timer manager looks for such
// readers every second.
#include "uia/clipboard/DataObject.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

union _XEvent;

namespace Lumo::UIA::DETAIL {

class X11Connection;

class SelectionOwnerX11 {
public:
    // Incremental transfers served at once.
    static constexpr std::size_t kMaxTransfers = 8;
    // A reader that takes no piece for this long has given up.
    static constexpr std::chrono::milliseconds kTransferIdle{5000};

    SelectionOwnerX11(X11Connection& connection, unsigned long selection);
    ~SelectionOwnerX11();
    SelectionOwnerX11(const SelectionOwnerX11&) = delete;
    SelectionOwnerX11& operator=(const SelectionOwnerX11&) = delete;

    // Takes the selection for the data; false when the server gave it to
    // another program.
    bool own(std::shared_ptr<DataObject> data);
    // Gives the selection up, if this program still has it.
    void disown();
    bool owns() const { return m_data != nullptr; }
    unsigned long ownedSince() const { return m_time; }
    const std::shared_ptr<DataObject>& data() const { return m_data; }
    // The data targets offered (not the conventional ones).
    std::vector<unsigned long> dataTargets();
    // Incremental transfers under way, started and refused so far
    // (diagnostics).
    std::size_t transfersInProgress() const { return m_transfers.size(); }
    std::size_t transfersStarted() const { return m_transfersStarted; }
    std::size_t transfersRefused() const { return m_transfersRefused; }
    // Replaces kTransferIdle (tests); a duration of 0 restores it. Readers
    // are then looked for at least as often.
    void setTransferIdle(std::chrono::milliseconds idle);

private:
    struct tTransfer {
        unsigned long requestor = 0;
        unsigned long property = 0;
        unsigned long type = 0;
        std::string bytes;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point lastActivity;
    };

    bool handle(_XEvent& event);
    void answer(const _XEvent& request);
    // Writes the target's data into the requestor's property; false when the
    // target is not offered. Large data starts a transfer when allowed.
    bool convert(unsigned long requestor, unsigned long target, unsigned long property,
                 bool mayTransfer);
    bool convertMultiple(unsigned long requestor, unsigned long property);
    std::optional<std::string> bytesFor(unsigned long target);
    void continueTransfer(unsigned long requestor, unsigned long property);
    void dropStaleTransfers();
    void watchTransfers();
    void stopWatchingRequestor(unsigned long requestor);

    X11Connection& m_x;
    unsigned long m_selection;
    unsigned long m_time = 0;
    std::shared_ptr<DataObject> m_data;
    std::vector<tTransfer> m_transfers;
    std::size_t m_transfersStarted = 0;
    std::size_t m_transfersRefused = 0;
    std::chrono::milliseconds m_transferIdle = kTransferIdle;
    int m_handler = 0;
    struct tTransferWatch;
    std::unique_ptr<tTransferWatch> m_watch;
};

} // namespace Lumo::UIA::DETAIL
