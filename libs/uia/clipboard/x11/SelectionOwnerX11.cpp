/*
 * Offers a data object to other X11 programs under one selection. The constructor registers handle
 * with the connection. own claims the selection and keeps the data object. handle passes
 * SelectionRequest to answer, turns SelectionClear into dropping the data, and passes a deleted
 * transfer property to continueTransfer. answer serves TARGETS, TIMESTAMP and MULTIPLE itself and
 * sends other targets through convert, which writes small data at once and otherwise queues a
 * tTransfer that continueTransfer sends piece by piece. Transfers end when finished, when idle
 * beyond m_transferIdle, or on destruction; tTransferWatch's timer looks for idle ones while no
 * events arrive.
 */
#include "uia/clipboard/x11/SelectionOwnerX11.h"

#include "uia/clipboard/x11/SelectionFormats.h"
#include "uia/clipboard/x11/X11Connection.h"
#include "uia/loop/EventTarget.h"
#include "uia/loop/EventTimerManager.h"
#include "uia/loop/EventTypes.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>

namespace Lumo::UIA::DETAIL {
namespace {

using namespace std::chrono;

// The longest MULTIPLE request served.
constexpr std::size_t kLargestMultiple = 64 * 1024;
// How often transfers are looked at for readers that gave up.
constexpr int kWatchIntervalMs = 1000;

} // namespace

// A timer of the loop's timer manager that drops stale transfers; it runs
// while there are transfers.
struct SelectionOwnerX11::tTransferWatch : EventTarget {
    tTransferWatch(SelectionOwnerX11& owner, EventTimerManager& manager)
        : owner(owner), manager(manager) {}
    ~tTransferWatch() override { stop(); }

    // The period is 1000 ms or the idle limit, whichever is shorter, so an idle limit of 200 ms is
    // checked every 200 ms.
    void start() {
        if (!ticking())
            timer = manager.addTimer(this,
                                     static_cast<int>(std::min<std::int64_t>(
                                         kWatchIntervalMs, owner.m_transferIdle.count())),
                                     0);
    }
    void stop() {
        if (ticking())
            manager.removeTimer(timer);
        timer = nullptr;
    }
    // The manager may have gone with the loop (the connection outlives
    // applications), taking the timer with it.
    bool ticking() const {
        // The timer counts only while the current manager is the one it was added to and its list
        // still holds the timer, unremoved, for this watch.
        if (!timer || EventTimerManager::current() != &manager)
            return false;
        for (const EventTimer* t = manager.firstTimer(); t; t = t->next)
            if (t == timer && t->target == this && !t->removed)
                return true;
        return false;
    }
    // On each tick stale transfers are dropped; the timer stops once none remain and starts again
    // with the next transfer.
    bool handleEvent(std::uint32_t type, void*) override {
        if (type != Events::kTick)
            return false;
        owner.dropStaleTransfers();
        if (owner.m_transfers.empty())
            stop();
        return true;
    }

    SelectionOwnerX11& owner;
    EventTimerManager& manager;
    EventTimer* timer = nullptr;
};

SelectionOwnerX11::SelectionOwnerX11(X11Connection& connection, unsigned long selection)
    : m_x(connection), m_selection(selection) {
    // The handler captures this, so the destructor removes it before the object goes.
    m_handler = m_x.addHandler([this](XEvent& e) { return handle(e); });
}

SelectionOwnerX11::~SelectionOwnerX11() {
    // The watch goes first, so its timer stops before the transfers it looks at are cleared.
    m_watch.reset();
    m_x.removeHandler(m_handler);
    disown();
    // Transfers are removed one at a time, so a requestor's PropertyChange input is dropped only
    // once its last transfer is gone.
    while (!m_transfers.empty()) {
        const unsigned long requestor = m_transfers.back().requestor;
        m_transfers.pop_back();
        stopWatchingRequestor(requestor);
    }
}

bool SelectionOwnerX11::own(std::shared_ptr<DataObject> data) {
    Display* d = m_x.display();
    // The server time becomes the ownership time; answer refuses requests older than it.
    m_time = m_x.serverTime();
    XSetSelectionOwner(d, m_selection, m_x.window(), m_time);
    // The server may give the selection to another program, so ownership is confirmed by asking;
    // on failure any earlier data is dropped and owns() is false.
    if (XGetSelectionOwner(d, m_selection) != m_x.window()) {
        m_data.reset();
        return false;
    }
    m_data = std::move(data);
    m_x.flush();
    return true;
}

void SelectionOwnerX11::disown() {
    // Without data this program does not count as owner, so there is nothing to give up.
    if (!m_data)
        return;
    m_data.reset();
    Display* d = m_x.display();
    // The selection is cleared only if this window still owns it, so another program's ownership
    // is left alone.
    if (XGetSelectionOwner(d, m_selection) == m_x.window())
        XSetSelectionOwner(d, m_selection, None, m_time);
    m_x.flush();
}

std::vector<unsigned long> SelectionOwnerX11::dataTargets() {
    std::vector<unsigned long> targets;
    std::vector<tFormatEtc> formats;
    if (!m_data || m_data->enumFormats(DataObject::eGet, formats) != DataResult::kOk)
        return targets;
    for (const tFormatEtc& format : formats) {
        // Only content with index -1 that can be had as global memory is offered.
        if (format.aspect != tFormatEtc::kContent || format.index != -1 ||
            !(format.mediumTypes & tFormatEtc::kGlobalMemory))
            continue;
        for (const std::string& name : SelectionFormats::targetsFor(format.format)) {
            const unsigned long atom = m_x.atom(name);
            // Formats that share a target name give one atom.
            if (std::find(targets.begin(), targets.end(), atom) == targets.end())
                targets.push_back(atom);
        }
    }
    return targets;
}

bool SelectionOwnerX11::handle(XEvent& e) {
    // Only requests for this selection addressed to this window are served.
    if (e.type == SelectionRequest && e.xselectionrequest.selection == m_selection &&
        e.xselectionrequest.owner == m_x.window()) {
        answer(e);
        return true;
    }
    if (e.type == SelectionClear && e.xselectionclear.selection == m_selection &&
        e.xselectionclear.window == m_x.window()) {
        m_data.reset(); // another program has the selection now
        return true;
    }
    // The reader deleted a transfer's property to ask for the next piece.
    if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
        for (const tTransfer& t : m_transfers)
            if (t.requestor == e.xproperty.window && t.property == e.xproperty.atom) {
                continueTransfer(t.requestor, t.property);
                return true;
            }
    }
    // Every event this object does not consume also checks for stale transfers; false lets other
    // handlers see it.
    dropStaleTransfers();
    return false;
}

void SelectionOwnerX11::answer(const XEvent& e) {
    const XSelectionRequestEvent& request = e.xselectionrequest;
    // Readers that name no property want the target's name used.
    const Atom property = request.property != None ? request.property : request.target;
    // A request older than the ownership time concerns an earlier owner and is refused;
    // CurrentTime on either side counts as current.
    const bool current =
        request.time == CurrentTime || m_time == CurrentTime || request.time >= m_time;
    bool done = false;
    if (m_data && current) {
        if (request.target == m_x.atoms().targets) {
            // The conventional targets come first, then the data targets.
            std::vector<unsigned long> targets{m_x.atoms().targets, m_x.atoms().timestamp,
                                               m_x.atoms().multiple};
            for (unsigned long target : dataTargets())
                targets.push_back(target);
            m_x.writeValues(request.requestor, property, XA_ATOM, targets);
            done = true;
        } else if (request.target == m_x.atoms().timestamp) {
            m_x.writeValues(request.requestor, property, XA_INTEGER, {m_time});
            done = true;
        } else if (request.target == m_x.atoms().multiple) {
            // MULTIPLE needs a named property, since its target and property pairs are read from
            // it.
            done = request.property != None && convertMultiple(request.requestor, property);
        } else {
            done = convert(request.requestor, request.target, property, true);
        }
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_x.display();
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    // A property of None tells the reader the conversion was refused.
    reply.xselection.property = done ? property : None;
    reply.xselection.time = request.time;
    XSendEvent(m_x.display(), request.requestor, False, NoEventMask, &reply);
    m_x.flush();
}

std::optional<std::string> SelectionOwnerX11::bytesFor(unsigned long target) {
    const std::string name = m_x.atomName(target);
    std::vector<tFormatEtc> formats;
    if (name.empty() || m_data->enumFormats(DataObject::eGet, formats) != DataResult::kOk)
        return std::nullopt;
    for (const tFormatEtc& format : formats) {
        // Formats are tried in the order the data object lists them; the first whose data converts
        // under this name wins.
        const auto targets = SelectionFormats::targetsFor(format.format);
        if (std::find(targets.begin(), targets.end(), name) == targets.end())
            continue;
        tStorageMedium medium;
        if (m_data->getData(tFormatEtc::globalMemory(format.format), medium) != DataResult::kOk)
            continue;
        std::optional<std::string> bytes;
        if (medium.type == tFormatEtc::kGlobalMemory && medium.block)
            bytes = SelectionFormats::toWire(format.format, name, *medium.block);
        // The medium is released whether or not conversion succeeded.
        medium.release();
        if (bytes)
            return bytes;
    }
    return std::nullopt;
}

bool SelectionOwnerX11::convert(unsigned long requestor, unsigned long target,
                                unsigned long property, bool mayTransfer) {
    std::optional<std::string> bytes = bytesFor(target);
    if (!bytes)
        return false;
    Display* d = m_x.display();
    // Data that fits into one piece is written at once, with the target as the property's type and
    // 8-bit items.
    if (bytes->size() <= m_x.largestPiece()) {
        XChangeProperty(d, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes->data()),
                        static_cast<int>(bytes->size()));
        return true;
    }
    // Pairs of a MULTIPLE request get no incremental transfer.
    if (!mayTransfer)
        return false;
    // A reader that asks again into the same property starts afresh.
    std::erase_if(m_transfers, [&](const tTransfer& t) {
        return t.requestor == requestor && t.property == property;
    });
    // Stale transfers are dropped before counting, so readers that gave up do not take up the
    // limit.
    dropStaleTransfers();
    // At kMaxTransfers the request is refused; the requestor loses PropertyChange input only if no
    // other transfer for it remains.
    if (m_transfers.size() >= kMaxTransfers) {
        ++m_transfersRefused;
        stopWatchingRequestor(requestor);
        return false;
    }
    // The reader deletes the INCR property to ask for the first piece.
    XSelectInput(d, requestor, PropertyChangeMask);
    // The INCR property holds the total size as the first announcement.
    m_x.writeValues(requestor, property, m_x.atoms().incr, {bytes->size()});
    m_transfers.push_back({requestor, property, target, std::move(*bytes), 0, steady_clock::now()});
    ++m_transfersStarted;
    watchTransfers();
    return true;
}

bool SelectionOwnerX11::convertMultiple(unsigned long requestor, unsigned long property) {
    auto pairs = m_x.readProperty(requestor, property, false, kLargestMultiple);
    if (!pairs || pairs->format != 32 || pairs->values.size() % 2 != 0)
        return false;
    // The property holds pairs of atoms, a target followed by the property to put it in.
    for (std::size_t i = 0; i < pairs->values.size(); i += 2) {
        const unsigned long target = pairs->values[i];
        const unsigned long into = pairs->values[i + 1];
        // A nested MULTIPLE, a pair without a property, or a failed conversion get None: for
        // example, pairs UTF8_STRING,P1 and foo,P2 with foo not offered are written back as
        // UTF8_STRING,P1 and foo,None.
        if (target == m_x.atoms().multiple || into == None ||
            !convert(requestor, target, into, false))
            pairs->values[i + 1] = None; // this pair could not be converted
    }
    // The pairs are written back with their own type, so the reader sees which conversions failed.
    m_x.writeValues(requestor, property, pairs->type, pairs->values);
    return true;
}

void SelectionOwnerX11::continueTransfer(unsigned long requestor, unsigned long property) {
    auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const tTransfer& t) {
        return t.requestor == requestor && t.property == property;
    });
    if (it == m_transfers.end())
        return;
    // Pieces are the largest allowed or whatever remains: 10000 bytes with pieces of 4000 go as
    // 4000, 4000, 2000 and then an empty piece.
    const std::size_t piece = std::min(m_x.largestPiece(), it->bytes.size() - it->sent);
    XChangeProperty(m_x.display(), requestor, property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->bytes.data() + it->sent),
                    static_cast<int>(piece));
    it->sent += piece;
    // Each piece resets the idle clock for this transfer.
    it->lastActivity = steady_clock::now();
    // The empty piece is written only after all bytes were sent, at the reader's next request.
    if (piece == 0) { // the empty piece that ends the transfer
        m_transfers.erase(it);
        stopWatchingRequestor(requestor);
    }
    m_x.flush();
}

void SelectionOwnerX11::dropStaleTransfers() {
    const auto now = steady_clock::now();
    // The walk runs backwards so that erasing does not skip the next transfer, and each erase
    // comes before the requestor check so that check sees only the transfers that remain.
    for (std::size_t i = m_transfers.size(); i-- > 0;) {
        if (now - m_transfers[i].lastActivity < m_transferIdle)
            continue;
        const unsigned long requestor = m_transfers[i].requestor;
        m_transfers.erase(m_transfers.begin() + static_cast<std::ptrdiff_t>(i));
        stopWatchingRequestor(requestor);
    }
}

void SelectionOwnerX11::setTransferIdle(milliseconds idle) {
    // Zero or negative durations restore kTransferIdle.
    m_transferIdle = idle > milliseconds::zero() ? idle : kTransferIdle;
    if (m_watch)
        m_watch->stop(); // started again at the new pace
    watchTransfers();
}

void SelectionOwnerX11::watchTransfers() {
    EventTimerManager* manager = EventTimerManager::current();
    // Without a timer manager no watch runs, and stale transfers are then dropped only as events
    // arrive.
    if (m_transfers.empty() || !manager)
        return;
    // A watch tied to another manager, for example from an earlier loop, is replaced.
    if (!m_watch || &m_watch->manager != manager)
        m_watch = std::make_unique<tTransferWatch>(*this, *manager);
    m_watch->start();
}

void SelectionOwnerX11::stopWatchingRequestor(unsigned long requestor) {
    // PropertyChange input stays selected while any transfer for the requestor remains.
    for (const tTransfer& t : m_transfers)
        if (t.requestor == requestor)
            return;
    XSelectInput(m_x.display(), requestor, NoEventMask);
}

} // namespace Lumo::UIA::DETAIL
