// Widget: size, position, stacking and margins.
#include "lwl/Pane.h"
#include "lwl/Widget.h"

#include <algorithm>

namespace Lumo::Lwl {
namespace {

// The minimum is applied first and the maximum last, so the maximum wins a conflict. With minimum
// 18 and maximum 10, a value of 5 becomes 18, then 10. A maximum of 0 sets no limit.
std::int32_t limited(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    value = std::max(value, minimum);
    if (maximum > 0 && maximum < value)
        value = maximum;
    return value;
}

} // namespace

void Widget::setSize(std::int32_t width, std::int32_t height) {
    const GP::Point size{limited(width, m_minSize.x, m_maxSize.x),
                         limited(height, m_minSize.y, m_maxSize.y)};
    if (size == m_size)
        return;
    m_size = size;
    // A widget in the flow is moved by its parent's layout. A fixed or floating one is not, so its
    // old area is damaged directly.
    if (!hasFlags(kFixedPosition) && !m_floating) {
        if (m_parent)
            m_parent->requestLayout();
    } else if (isEffectivelyShown() && (m_flags & kAttached)) {
        addDamage(m_clip);
    }
    requestUpdate();
}

void Widget::setPosition(std::int32_t x, std::int32_t y) {
    if (m_position == GP::Point{x, y})
        return;
    // The old area is damaged before the move; the update pass then works out the new clip.
    if (isEffectivelyShown() && (m_flags & kAttached))
        addDamage(m_clip);
    m_position = {x, y};
    requestUpdate();
}

void Widget::setZIndex(std::int32_t z) {
    if (z == m_zIndex)
        return;
    m_zIndex = z;
    // The parent's paint order is sorted by z-index, so it is marked for rebuilding.
    if (m_parent) {
        m_parent->m_paintOrderValid = false;
        m_parent->requestLayout();
    }
    repaint();
}

void Widget::setMinimumSize(std::int32_t width, std::int32_t height) {
    // Negative values become 0; the current size is not limited again until the next setSize.
    m_minSize = {std::max(width, 0), std::max(height, 0)};
}

void Widget::setMaximumSize(std::int32_t width, std::int32_t height) {
    m_maxSize = {std::max(width, 0), std::max(height, 0)};
}

void Widget::setMargins(const tMargins& margins) {
    if (margins == m_margins)
        return;
    m_margins = margins;
    requestUpdate();
}

void Widget::setOuterMargins(const tMargins& margins) {
    if (margins == m_outerMargins)
        return;
    m_outerMargins = margins;
    if (m_parent)
        m_parent->requestLayout();
}

} // namespace Lumo::Lwl
