// Clipboard: the CLIPBOARD selection of the X server.
#include "uia/clipboard/Clipboard.h"

#include "uia/clipboard/x11/SelectionDataObjectX11.h"
#include "uia/clipboard/x11/SelectionOwnerX11.h"
#include "uia/clipboard/x11/SelectionReaderX11.h"
#include "uia/clipboard/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Lumo::UIA {

using DETAIL::X11Connection;

bool Clipboard::isAvailable() {
    return X11Connection::get() != nullptr;
}

bool Clipboard::setDataObject(std::shared_ptr<DataObject> data) {
    X11Connection* x = X11Connection::get();
    if (!x || !data)
        return false;
    return x->clipboardOwner().own(std::move(data));
}

bool Clipboard::holdsOwnData() {
    X11Connection* x = X11Connection::get();
    // The owner's own record is not enough: the server is asked whether this window still owns
    // CLIPBOARD, as another program may have taken it.
    return x && x->clipboardOwner().owns() &&
           XGetSelectionOwner(x->display(), x->atoms().clipboard) == x->window();
}

std::shared_ptr<DataObject> Clipboard::dataObject() {
    X11Connection* x = X11Connection::get();
    if (!x)
        return nullptr;
    // Own data is returned directly, without a round trip through the server.
    if (holdsOwnData())
        return x->clipboardOwner().data();
    const unsigned long clipboard = x->atoms().clipboard;
    // With no owner at all there is nothing to ask.
    if (XGetSelectionOwner(x->display(), clipboard) == None)
        return nullptr;
    using DETAIL::SelectionReaderX11;
    // A timeout shows only as a rise in the reader's timeout count, so the count is taken before
    // the request and compared after it.
    const std::size_t timeouts = SelectionReaderX11::statistics().timeouts;
    auto list = SelectionReaderX11::convert(*x, clipboard, x->atoms().targets, CurrentTime);
    x->flush();
    if (SelectionReaderX11::statistics().timeouts != timeouts)
        return nullptr; // the owner does not answer
    std::vector<unsigned long> targets;
    // An answer of 32-bit values is taken as the target list; an answer in any other format leaves
    // the list empty.
    if (list && list->format == 32)
        targets = list->values; // of type ATOM (older owners say TARGETS)
    else if (!list)             // an owner without TARGETS may still have text
        targets = {x->atoms().utf8String, XA_STRING};
    return DETAIL::SelectionDataObjectX11::create(*x, clipboard, targets, CurrentTime);
}

} // namespace Lumo::UIA
