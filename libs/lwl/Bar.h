#pragma once
// The toolkit's layout container: a row or a column of children with
// spacing between them, inner margins around them and each child's outer
// margins, an optional flexible child that takes the rest of the length,
// and optional automatic breadth (the breadth of the widest child). The
// breadth of a bar is its size across its direction, the length its size
// along it. Children with a fixed position, floating children and hidden
// children take no part.
//
// After each style update a bar checks itself and reports contradictions
// between the stylesheet and its automatic sizing to the diagnostic
// listeners; the stylesheet's value stays in effect.
#include "lwl/WidgetTemplate.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Lumo::Lwl {

class Bar : public WidgetTemplate<Bar> {
public:
    enum eDirection : std::int32_t {
        eLeftToRight = 1,
        eTopToBottom = 16,
        eBottomToTop = 256,
        eRightToLeft = 4096,
    };
    using tBreadthFunction = std::function<void(Bar&)>;

    Bar();

    // Sets the direction (a change asks for a layout), installs the bar's
    // standard paint hook and initialises the widget with the class.
    void initialise(std::int32_t direction,
                    const std::optional<std::string>& styleClass = std::nullopt);

    InternedName typeName() const override;
    std::optional<bool> isHorizontal() const override { return isHorizontalDirection(); }
    void layoutChildren() override;
    void updateStyle() override;
    // With automatic length the bar keeps its length itself.
    void setWidth(std::int32_t width) override;
    void setHeight(std::int32_t height) override;

    void setDirection(std::int32_t direction);
    std::int32_t direction() const { return m_direction; }
    bool isHorizontalDirection() const {
        return m_direction == eLeftToRight || m_direction == eRightToLeft;
    }
    void setSpacing(std::int32_t spacing);
    std::int32_t spacing() const { return m_spacing; }
    // The index of the child that takes the rest of the length; -1 for none.
    void setFlexibleChild(std::int32_t index);
    std::int32_t flexibleChild() const { return m_flexible; }
    // Installs the automatic breadth as the breadth function and the layout
    // hook, and clears automatic length.
    void setAutoBreadth();
    bool hasAutoBreadth() const { return bool(m_breadthFunction); }
    // Sizes the length to the children (their lengths, outer margins and
    // the spacing between them, plus the bar's margins).
    void setAutoLength(bool on);
    bool hasAutoLength() const { return m_autoLength; }

    // The standard paint hook of bars (StandardPaint.h).
    static void paintStandard(const Bar& bar, PaintContext& context);

private:
    bool takesPart(const Widget& child) const;
    void fitBreadth();
    void fitLength();
    void giveFlexibleChildTheRest();
    void arrange();
    void checkContradictions();

    std::int32_t m_direction = eTopToBottom;
    std::int32_t m_spacing = 0;
    std::int32_t m_flexible = -1;
    tBreadthFunction m_breadthFunction;
    bool m_autoLength = false;
};

} // namespace Lumo::Lwl
