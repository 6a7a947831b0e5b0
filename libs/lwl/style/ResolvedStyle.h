#pragma once
// A widget's resolved style record: for each property the widget paints
// with, the values of the rule entries that match the widget including its
// attributes, each with its state requirements, most specific first. A
// refresh (at the widget's style update) fills it; at paint time the first
// value whose states hold answers, so state changes (hover, pressed) take
// effect without a new style update.
#include "lwl/style/CompiledSelector.h"
#include "lwl/style/StyleParser.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Lumo::UIA {
class Font;
}

namespace Lumo::Lwl {

class IStyledWidget;
class LazyPicture;
class ManagerContainer;
class StyleSheet;

class ResolvedStyle {
public:
    using tValue = StyleParser::tPropertyValue;

    // The properties of the record. The first seven are the colour slots in
    // slot order, the next seven their palette numbers.
    enum eProperty : int {
        eBackgroundColor,
        eSelectionBackgroundColor,
        eForegroundColor,
        eSelectionForegroundColor,
        eDyeColor,
        eBackgroundBorderColor,
        eForegroundBorderColor,
        ePaletteFirst,
        eFont = ePaletteFirst + 7,
        eHorizontalAlignment,
        eVerticalAlignment,
        ePicture,
        eAnimationIndex,
        eDyeMaskPicture,
        eDyeMaskAnimationIndex,
        ePictureDisplacement,
        eTextDisplacement,
        ePictureIncludesMargin,
        kPropertyCount
    };

    struct tStatedValue {
        CompiledSelector::tStateRequirements states;
        tValue value;
    };

    static InternedName propertyName(int property);
    // The border slot that goes with a colour slot: 5 for the background,
    // 6 for every other slot.
    static int borderSlot(int slot) { return slot == eBackgroundColor ? 5 : 6; }
    // "palette<N>-color<index>", interned once per pair.
    static InternedName paletteName(std::int32_t palette, std::int32_t colourIndex);

    // Fills the record from the sheet that answers for the widget; a widget
    // without one gets an empty record.
    void refresh(const IStyledWidget& widget);
    void refresh(const IStyledWidget& widget, StyleSheet* sheet);
    void clear();

    const std::vector<tStatedValue>& values(int property) const {
        return m_values[std::size_t(property)];
    }
    // The first value whose state requirements hold for the states, or null.
    const tValue* value(int property, std::uint32_t states) const;

    std::optional<std::int32_t> intValue(int property, std::uint32_t states) const;
    std::optional<bool> boolValue(int property, std::uint32_t states) const;
    std::optional<GP::Point> pointValue(int property, std::uint32_t states) const;
    std::optional<std::shared_ptr<LazyPicture>> pictureValue(int property,
                                                             std::uint32_t states) const;
    std::optional<std::uint32_t> horizontalAlignment(std::uint32_t states) const;
    std::optional<std::uint32_t> verticalAlignment(std::uint32_t states) const;
    std::optional<UIA::Font*> font(std::uint32_t states, ManagerContainer* manager) const;

    // The colour of a slot as painting uses it: the slot's colour (0 when not
    // given); when the slot's palette number N is not 0, the colour
    // "palette<N>-color<colourIndex>" of the widget replaces it when given.
    std::uint32_t color(const IStyledWidget& widget, int slot, std::int32_t colourIndex) const;

private:
    std::array<std::vector<tStatedValue>, kPropertyCount> m_values;
};

} // namespace Lumo::Lwl
