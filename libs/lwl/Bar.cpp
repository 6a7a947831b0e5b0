/*
 * Lays out a bar's children in a row or column. layoutChildren first sets the breadth through the
 * breadth function, then the length when it is automatic, then hands the flexible child what
 * remains, and finally places each taking-part child and stretches it across the bar. The setters
 * for direction, spacing and the flexible index skip unchanged values and otherwise request a
 * layout. updateStyle reads the spacing from the style, then compares the stylesheet's winning
 * rules with the automatic sizing and reports each clash through the diagnostic listeners.
 */
#include "lwl/Bar.h"

#include "lwl/DiagnosticListeners.h"
#include "lwl/StandardPaint.h"
#include "lwl/style/StyleNames.h"
#include "lwl/style/StyleSheet.h"

#include <fmt/format.h>

#include <algorithm>

namespace Lumo::Lwl {
namespace {

// Where the winning rule of a property stands: "<stylesheet>:<line>".
std::string ruleLocation(const StyleSheet::tRuleEntry& entry) {
    const StyleParser::tSelector& source = entry.selector->source();
    return fmt::format("{0}:{1}", source.stylesheet, source.line);
}

} // namespace

Bar::Bar() = default;

void Bar::initialise(std::int32_t direction, const std::optional<std::string>& styleClass) {
    setDirection(direction);
    setPaintHook(&Bar::paintStandard);
    Widget::initialise(styleClass);
}

InternedName Bar::typeName() const {
    // Interned once, on the first call, and shared by every Bar.
    static const InternedName name("Bar");
    return name;
}

void Bar::paintStandard(const Bar& bar, PaintContext& context) {
    StandardPaint::paintBackground(bar, context);
}

void Bar::setDirection(std::int32_t direction) {
    if (direction == m_direction)
        return;
    m_direction = direction;
    markStyleOutOfDate(); // the orientation accessor answers differently now
    requestLayout();
}

void Bar::setSpacing(std::int32_t spacing) {
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    requestLayout();
}

void Bar::setFlexibleChild(std::int32_t index) {
    if (index == m_flexible)
        return;
    m_flexible = index;
    requestLayout();
}

void Bar::setAutoBreadth() {
    // The breadth function becomes fitBreadth. Clearing automatic length here means a later
    // setAutoLength(true) is needed to have both.
    m_breadthFunction = [](Bar& bar) { bar.fitBreadth(); };
    m_autoLength = false;
    // This layout hook runs only the breadth function, replacing any hook setAutoLength installed.
    setLayoutHook([](Bar& bar) { bar.m_breadthFunction(bar); });
}

void Bar::setAutoLength(bool on) {
    m_autoLength = on;
    // Installed even when on is false; the hook then only runs a breadth function if one is set.
    setLayoutHook([](Bar& bar) {
        if (bar.m_breadthFunction)
            bar.m_breadthFunction(bar);
        if (bar.m_autoLength)
            bar.fitLength();
    });
}

void Bar::setWidth(std::int32_t width) {
    // Width is the length of a horizontal bar, so with automatic length an outside width is
    // dropped; a vertical bar still takes it as its breadth.
    if (!(m_autoLength && isHorizontalDirection()))
        Widget::setWidth(width);
}

void Bar::setHeight(std::int32_t height) {
    if (!(m_autoLength && !isHorizontalDirection()))
        Widget::setHeight(height);
}

void Bar::updateStyle() {
    // Assigned directly, so unlike setSpacing this makes no layout request of its own; a style
    // without spacing keeps the current value.
    if (auto spacing = styleInt(StyleNames::get().spacing))
        m_spacing = *spacing;
    Widget::updateStyle();
    checkContradictions();
}

void Bar::checkContradictions() {
    StyleSheet* sheet = StyleSheet::of(*this);
    // Without a stylesheet there are no rules to contradict.
    if (!sheet)
        return;
    const StyleNames& n = StyleNames::get();
    // For a horizontal bar the breadth is its height and the length its width; for a vertical bar
    // it is the reverse.
    const InternedName breadth = isHorizontalDirection() ? n.height : n.width;
    const InternedName length = isHorizontalDirection() ? n.width : n.height;
    // Checked whenever any breadth function is installed, whichever one it is.
    if (m_breadthFunction)
        if (const auto* entry = sheet->getWinningEntry(*this, breadth))
            DiagnosticListeners::notify(
                fmt::format("Layout contradiction - {0} of Bar {1} is given at line {2} of the "
                            "stylesheet but also computed automatically by styleBreadthXXX!!!",
                            breadth.str(), id().str(), ruleLocation(*entry)));
    if (!m_autoLength)
        return;
    // An out-of-range flexible index gives no flexible child at layout, so it is not reported here
    // either.
    if (m_flexible >= 0 && std::size_t(m_flexible) < children().size())
        DiagnosticListeners::notify(
            fmt::format(" Layout contradiction - Bar {0} has a flexible element, but is also "
                        "computed automatically by styleLengthXXX!!!",
                        id().str()));
    if (const auto* entry = sheet->getWinningEntry(*this, length))
        DiagnosticListeners::notify(
            fmt::format("Layout contradiction - {0} of Bar {1} is given at line {2} of the "
                        "stylesheet but also computed automatically by styleLengthXXX!!!",
                        length.str(), id().str(), ruleLocation(*entry)));
}

// --- Layout ---------------------------------------------------------------------

bool Bar::takesPart(const Widget& child) const {
    // A child that fails this is not measured for the length, not subtracted from the flexible
    // rest and not positioned.
    return child.isVisible() && !child.hasFlags(kFixedPosition) && !child.isFloating();
}

void Bar::layoutChildren() {
    // The order matters: the flexible rest comes from the bar's size, so breadth and length are
    // settled first, and arrange needs the flexible child's final length.
    if (m_breadthFunction)
        m_breadthFunction(*this);
    if (m_autoLength)
        fitLength();
    giveFlexibleChildTheRest();
    arrange();
}

void Bar::fitBreadth() {
    const bool horizontal = isHorizontalDirection();
    const tMargins& m = margins();
    std::int32_t widest = 0;
    for (const auto& child : children()) {
        // Unlike takesPart, a fixed-position child still counts here.
        if (!child->isVisible() || child->isFloating())
            continue;
        const tMargins& o = child->outerMargins();
        // Each child's breadth plus its outer margins on the same axis. For example, heights 20
        // and 30 with outer margins 2 and 2 give 34.
        widest = std::max(widest, horizontal ? child->height() + o.top + o.bottom
                                             : child->width() + o.left + o.right);
    }
    // Only the breadth changes; the length is kept.
    if (horizontal)
        setSize(width(), m.top + m.bottom + widest);
    else
        setSize(m.left + m.right + widest, height());
}

void Bar::fitLength() {
    const bool horizontal = isHorizontalDirection();
    const tMargins& m = margins();
    // Example: a horizontal bar with margins 5 and 5, children 30, 40 and 50 wide with no outer
    // margins, and spacing 4 gives 10 + 120 + 2*4 = 138.
    std::int32_t length = horizontal ? m.left + m.right : m.top + m.bottom;
    int count = 0;
    for (const auto& child : children()) {
        if (!takesPart(*child))
            continue;
        const tMargins& o = child->outerMargins();
        length +=
            horizontal ? child->width() + o.left + o.right : child->height() + o.top + o.bottom;
        ++count;
    }
    // Spacing goes only between taking-part children, so there is none with zero children or one
    // child.
    length += std::max(count - 1, 0) * m_spacing;
    if (horizontal)
        setSize(length, height());
    else
        setSize(width(), length);
}

void Bar::giveFlexibleChildTheRest() {
    // An index of -1, or one past the last child, means there is no flexible child.
    if (m_flexible < 0 || std::size_t(m_flexible) >= children().size())
        return;
    Widget& flexible = *children()[std::size_t(m_flexible)];
    if (!takesPart(flexible))
        return;
    const bool horizontal = isHorizontalDirection();
    const tMargins& m = margins();
    const tMargins& fo = flexible.outerMargins();
    // Example: width 200, margins 5 and 5, and two other children 40 wide with spacing 4 give 190
    // - 44 - 44 = 102, which fills the bar exactly.
    std::int32_t rest = horizontal ? width() - m.left - m.right - fo.left - fo.right
                                   : height() - m.top - m.bottom - fo.top - fo.bottom;
    for (const auto& child : children()) {
        // Each other taking-part child subtracts its length, its outer margins and one spacing.
        // With n children taking part that is n-1 spacings, as in fitLength.
        if (child.get() == &flexible || !takesPart(*child))
            continue;
        const tMargins& o = child->outerMargins();
        rest -=
            (horizontal ? child->width() + o.left + o.right : child->height() + o.top + o.bottom) +
            m_spacing;
    }
    if (horizontal)
        flexible.setWidth(rest);
    else
        flexible.setHeight(rest);
}

void Bar::arrange() {
    const tMargins& m = margins();
    const bool horizontal = isHorizontalDirection();
    const std::int32_t innerBreadth =
        horizontal ? height() - m.top - m.bottom : width() - m.left - m.right;
    std::int32_t at = 0;
    // Reversed directions start from the far edge and walk back; the other directions start at 0.
    if (m_direction == eRightToLeft)
        at = width() - m.right;
    else if (m_direction == eBottomToTop)
        at = height() - m.bottom;
    for (const auto& owned : children()) {
        Widget& child = *owned;
        if (!takesPart(child))
            continue;
        const tMargins& o = child.outerMargins();
        switch (m_direction) {
        case eLeftToRight:
            child.setPosition(at + o.left, o.top);
            break;
        case eRightToLeft:
            child.setPosition(at - o.right - child.width(), o.top);
            break;
        case eBottomToTop:
            child.setPosition(o.left, at - o.bottom - child.height());
            break;
        // This branch also takes any direction value other than the four named ones.
        default: // top to bottom
            child.setPosition(o.left, at + o.top);
            break;
        }
        // Horizontal bars set each child's height and vertical bars its width.
        if (horizontal)
            child.setHeight(innerBreadth - o.top - o.bottom);
        else
            child.setWidth(innerBreadth - o.left - o.right);
        switch (m_direction) {
        case eLeftToRight:
            // Example: with at 0, a child 20 wide with outer margins 2 and 3 sits at x 2, and with
            // spacing 4 the next child starts from 29.
            at += child.width() + o.left + o.right + m_spacing;
            break;
        case eRightToLeft:
            // Example: width 100 and right margin 5 give at 95. A child 20 wide with outer margins
            // 2 and 3 goes to x 72, and with spacing 4 the next edge is 72 - 2 - 4 = 66.
            at = child.position().x - o.left - m_spacing;
            break;
        case eBottomToTop:
            at = child.position().y - o.top - m_spacing;
            break;
        default:
            at += child.height() + o.top + o.bottom + m_spacing;
            break;
        }
    }
}

} // namespace Lumo::Lwl
