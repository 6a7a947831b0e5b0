/*
 * Implements the window operations that follow from the others: the preferred-size check,
 * invalidating a region rectangle by rectangle, and delivering events to the owner and then the
 * host.
 */
#include "uia/window/WindowImpl.h"

#include "uia/loop/EventTypes.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/WindowBase.h"
#include "uia/window/WindowEvents.h"

namespace Lumo::UIA::DETAIL {

WindowImpl::~WindowImpl() = default;

bool WindowImpl::isAtPreferredSize() {
    tPreferredSize preferred;
    // false when the owner leaves the query unhandled, since no preferred size is known then.
    if (!sendEvent(Events::kQueryPreferredSize, &preferred))
        return false;
    GP::Point size = clientSize();
    return size.x == preferred.width && size.y == preferred.height;
}

void WindowImpl::invalidate(const GP::Region& region) {
    if (region.isSimple()) {
        invalidate(region.bounds());
        return;
    }
    for (const GP::Rect& rect : region)
        invalidate(rect);
}

bool WindowImpl::sendEvent(std::uint32_t type, void* data, bool bubble) {
    // An owner that handles the event ends it; otherwise the current host sees it only when bubble
    // is set.
    if (m_owner && m_owner->sendEvent(type, data))
        return true;
    if (bubble)
        if (IWindowHost* host = IWindowHost::current())
            return host->sendEvent(type, data);
    return false;
}

} // namespace Lumo::UIA::DETAIL
