// Widget: the style update and the style queries. Each step keeps the
// current value when the stylesheet does not give the property.
#include "lwl/LazyPicture.h"
#include "lwl/ManagerContainer.h"
#include "lwl/Pane.h"
#include "lwl/Widget.h"
#include "lwl/style/ResolvedStyle.h"
#include "lwl/style/StyleNames.h"
#include "lwl/style/StyleSheet.h"
#include "lwl/style/StyleValue.h"

namespace Lumo::Lwl {
namespace {

// "margin" (or "outer-margin") for all four sides, then each side.
Widget::tMargins readMargins(const Widget& widget, Widget::tMargins margins, InternedName all,
                             InternedName left, InternedName top, InternedName right,
                             InternedName bottom) {
    // The shorthand sets all four sides, then each side overrides its own. With margin 4 and
    // margin-left 10, the result is {10, 4, 4, 4}.
    if (auto v = widget.styleInt(all))
        margins = {*v, *v, *v, *v};
    if (auto v = widget.styleInt(left))
        margins.left = *v;
    if (auto v = widget.styleInt(top))
        margins.top = *v;
    if (auto v = widget.styleInt(right))
        margins.right = *v;
    if (auto v = widget.styleInt(bottom))
        margins.bottom = *v;
    return margins;
}

} // namespace

void Widget::updateStyle() {
    if (ResolvedStyle* record = resolvedStyle())
        record->refresh(*this);
    const StyleNames& n = StyleNames::get();
    // Inner margins are written directly; the geometry mark at the end covers their change.
    m_margins = readMargins(*this, m_margins, n.margin, n.marginLeft, n.marginTop, n.marginRight,
                            n.marginBottom);
    const tMargins outer = readMargins(*this, m_outerMargins, n.outerMargin, n.outerMarginLeft,
                                       n.outerMarginTop, n.outerMarginRight, n.outerMarginBottom);
    // Outer margins go through the setter, so a change asks the parent to lay out again.
    setOuterMargins(outer);

    if (auto v = styleInt(n.minWidth))
        m_minSize.x = *v;
    if (auto v = styleInt(n.maxWidth))
        m_maxSize.x = *v;
    if (auto v = styleInt(n.minHeight))
        m_minSize.y = *v;
    if (auto v = styleInt(n.maxHeight))
        m_maxSize.y = *v;
    // width and height come after the limits and pin both of them. With min-width 20 and width 50,
    // the minimum and maximum both become 50.
    if (auto v = styleInt(n.width))
        m_minSize.x = m_maxSize.x = *v;
    if (auto v = styleInt(n.height))
        m_minSize.y = m_maxSize.y = *v;

    // drawForeground picks exactly one of the two paint phases; without it, the flags are kept.
    if (auto foreground = styleBool(n.drawForeground)) {
        setFlag(kPaintAfterChildren, *foreground);
        setFlag(kPaintBeforeChildren, !*foreground);
    }
    // The picture's size overrides the limits read above. setSize then brings the current size
    // within the final limits.
    applyPictureSize();
    setSize(m_size.x, m_size.y);

    const auto x = styleInt(n.x), y = styleInt(n.y);
    // Either coordinate places the widget, with a missing one taken as 0, and fixes it out of the
    // bar's arrangement.
    if (x || y) {
        setPosition(x.value_or(0), y.value_or(0));
        m_flags |= kFixedPosition;
    }
    if (auto z = styleInt(n.zIndex))
        setZIndex(*z);
    m_geometryChanged = true;
    // The out-of-date mark is cleared last, after every property has been applied.
    m_flags &= ~kStyleOutOfDate;
}

void Widget::applyPictureSize() {
    const StyleNames& n = StyleNames::get();
    const auto lazy = stylePicture(n.picture);
    if (!lazy || !*lazy)
        return;
    // A picture that cannot be loaded leaves the size alone (the manager
    // reports the missing resource by name).
    const std::shared_ptr<UIA::Picture> picture = (*lazy)->get(1.0f);
    if (!picture)
        return;
    const bool includesMargin = styleBool(n.pictureIncludesMargin).value_or(false);
    const UIA::Picture::tPoint frame = picture->frameSize();
    // An axis without stretchable margins gets a fixed size: the frame plus the inner margins,
    // unless the picture already includes them. For example, a 40 × 20 frame with margins of 2 on
    // every side gives 44 × 24.
    if (!(picture->marginFlags() & UIA::PictureProperties::eTopBottomMargins)) {
        const std::int32_t h = frame.y + (includesMargin ? 0 : m_margins.top + m_margins.bottom);
        m_minSize.y = m_maxSize.y = h;
    }
    if (!(picture->marginFlags() & UIA::PictureProperties::eLeftRightMargins)) {
        const std::int32_t w = frame.x + (includesMargin ? 0 : m_margins.left + m_margins.right);
        m_minSize.x = m_maxSize.x = w;
    }
}

ResolvedStyle* Widget::resolvedStyle() const {
    ManagerContainer* manager = ManagerContainer::instance();
    // Null when the toolkit manager is missing or the widget is outside a pane.
    return manager && m_pane ? &manager->resolvedStyle(*this) : nullptr;
}

const StyleParser::tPropertyValue* Widget::styleValue(InternedName property) const {
    StyleSheet* sheet = StyleSheet::of(*this);
    // Without a style sheet, every query below comes back empty.
    return sheet ? sheet->getProperty(*this, property) : nullptr;
}

std::optional<std::int32_t> Widget::styleInt(InternedName property) const {
    return StyleValue::toInt(styleValue(property));
}

std::optional<bool> Widget::styleBool(InternedName property) const {
    return StyleValue::toBool(styleValue(property));
}

std::optional<std::string> Widget::styleText(InternedName property) const {
    const auto* value = styleValue(property);
    // Only a value held as text counts; other kinds give nothing.
    if (const auto* text = value ? std::get_if<std::string>(&value->value) : nullptr)
        return *text;
    return std::nullopt;
}

std::optional<std::shared_ptr<LazyPicture>> Widget::stylePicture(InternedName property) const {
    return StyleValue::toPicture(styleValue(property));
}

std::uint32_t Widget::getColor(InternedName property, std::uint32_t defaultColour,
                               bool* given) const {
    const auto colour = StyleValue::toColor(styleValue(property));
    // given lets the caller tell an explicit colour from the default, even when both are equal.
    if (given)
        *given = colour.has_value();
    return colour.value_or(defaultColour);
}

UIA::Font* Widget::getFont() const {
    ManagerContainer* manager = ManagerContainer::instance();
    if (!manager)
        return nullptr;
    // The style's font is tried first; otherwise the manager's font for the toolkit's default
    // description is used.
    if (auto font = StyleValue::toFont(styleValue(StyleNames::get().font), manager))
        return *font;
    return manager->getFont(ManagerContainer::defaultFontDescription()).get();
}

} // namespace Lumo::Lwl
