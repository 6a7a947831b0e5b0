/*
 * Fetches a selection's data for one target from the program that owns it. convert asks the owner
 * to convert into a property on the hidden window and waits, within a bound, for the
 * SelectionNotify answer. A plain answer is read and deleted in one go; an INCR answer goes on to
 * receivePieces, which gathers pieces as PropertyNotify events announce them until an empty piece
 * ends the transfer. The statistics, the transfer timeout and the nesting depth are file-scope
 * state shared by all calls; the depth gives each conversion in progress its own property name.
 */
#include "uia/clipboard/x11/SelectionReaderX11.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace Lumo::UIA::DETAIL {
namespace {

using namespace std::chrono;

SelectionReaderX11::tStatistics g_statistics;
// The overall bound for receivePieces; setTransferTimeout changes it for every later transfer.
milliseconds g_transferTimeout = SelectionReaderX11::kTransferTimeout;
// Conversions wait with the loop's other work held back, yet a selection
// request of the program's own may start another one; each gets its own
// property.
int g_depth = 0;

} // namespace

const SelectionReaderX11::tStatistics& SelectionReaderX11::statistics() {
    return g_statistics;
}

void SelectionReaderX11::setTransferTimeout(milliseconds timeout) {
    // A zero or negative duration falls back to kTransferTimeout, so the bound always stays
    // positive.
    g_transferTimeout = timeout > milliseconds::zero() ? timeout : kTransferTimeout;
}

std::optional<X11Connection::tProperty> SelectionReaderX11::convert(X11Connection& x,
                                                                    unsigned long selection,
                                                                    unsigned long target,
                                                                    unsigned long time) {
    Display* d = x.display();
    // The name carries the depth: the outermost conversion uses LUMO_SELECTION_0, one started
    // during its wait uses LUMO_SELECTION_1, so a nested answer cannot land in the outer one's
    // property.
    const Atom property = x.atom("LUMO_SELECTION_" + std::to_string(g_depth));
    ++g_depth;
    // The guard lowers the depth on every return path, including the early returns below.
    struct tDepth {
        ~tDepth() { --g_depth; }
    } depth;
    ++g_statistics.conversions;
    // Clears any value left from an earlier use, so the answer's data is not mixed with a stale
    // one.
    XDeleteProperty(d, x.window(), property);
    XConvertSelection(d, selection, target, property, x.window(), time);
    XEvent answer;
    const bool answered = x.waitFor(
        [&](const XEvent& e) {
            // Only the notice for this window, selection and target counts; other selection
            // traffic is served by waitFor meanwhile.
            return e.type == SelectionNotify && e.xselection.requestor == x.window() &&
                   e.xselection.selection == selection && e.xselection.target == target;
        },
        answer, kAnswerTimeout);
    if (!answered) {
        ++g_statistics.timeouts;
        return std::nullopt;
    }
    // A property of None in the answer is the owner's refusal.
    if (answer.xselection.property == None)
        return std::nullopt;
    // The read deletes the property; for INCR that deletion is what asks the owner for the first
    // piece.
    auto first = x.readProperty(x.window(), answer.xselection.property, true, kLargest);
    x.flush();
    // A failed read and any type other than INCR go back as they are.
    if (!first || first->type != x.atoms().incr)
        return first;
    ++g_statistics.incremental;
    return receivePieces(x, answer.xselection.property, first->type);
}

std::optional<X11Connection::tProperty>
SelectionReaderX11::receivePieces(X11Connection& x, unsigned long property, unsigned long) {
    // Deleting the INCR property (done by the read) asks for the first piece;
    // each later deletion asks for the next, and an empty piece ends it.
    X11Connection::tProperty whole;
    // The deadline is fixed once, so pieces that each arrive within kPieceTimeout still end at the
    // transfer timeout.
    const auto end = steady_clock::now() + g_transferTimeout;
    for (;;) {
        const auto left = duration_cast<milliseconds>(end - steady_clock::now());
        XEvent notice;
        // Each wait takes the smaller of kPieceTimeout and the time left: with 500 ms left it
        // waits 500 ms, not 2000.
        const bool arrived =
            left > milliseconds::zero() &&
            x.waitFor(
                [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == x.window() &&
                           e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                },
                notice, std::min(kPieceTimeout, left));
        if (!arrived) {
            ++g_statistics.timeouts;
            XDeleteProperty(x.display(), x.window(), property);
            x.flush();
            return std::nullopt;
        }
        // The limit shrinks by what was already gathered, so the whole stays within kLargest:
        // after 200 MiB a piece may hold at most 56 MiB.
        auto piece = x.readProperty(x.window(), property, true, kLargest - whole.bytes.size());
        x.flush();
        if (!piece)
            return std::nullopt; // too large, or gone
        // The first piece fixes type and format; a later nonempty piece of another kind ends the
        // transfer.
        if (whole.type == 0) {
            whole.type = piece->type;
            whole.format = piece->format;
        } else if (piece->bytes.size() + piece->values.size() != 0 &&
                   (piece->type != whole.type || piece->format != whole.format)) {
            return std::nullopt; // pieces of differing kinds
        }
        // An empty piece is the end mark and returns what was gathered, which may be nothing.
        if (piece->bytes.empty() && piece->values.empty())
            return whole;
        whole.bytes += piece->bytes;
        whole.values.insert(whole.values.end(), piece->values.begin(), piece->values.end());
    }
}

} // namespace Lumo::UIA::DETAIL
