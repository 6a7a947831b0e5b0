/*
 * Maps each record slot to its interned property name, fills a widget's record from the style
 * sheet one property at a time, and answers paint-time queries. Each query takes the first stored
 * value whose state requirements hold and converts it through StyleValue. The colour query adds a
 * second step: a palette colour fetched from the widget's sheet may replace the slot colour.
 * Palette names are built and cached on demand.
 */
#include "lwl/style/ResolvedStyle.h"

#include "lwl/style/IStyledWidget.h"
#include "lwl/style/StyleNames.h"
#include "lwl/style/StyleSheet.h"
#include "lwl/style/StyleValue.h"

#include <fmt/format.h>
#include <map>
#include <mutex>
#include <utility>

namespace Lumo::Lwl {
namespace {

// Built once on first use as a function-local static. Colour slot k goes to index k and its
// palette property to ePaletteFirst + k; the rest are set one by one in enum order.
const std::array<InternedName, ResolvedStyle::kPropertyCount>& propertyNames() {
    static const auto names = [] {
        const StyleNames& n = StyleNames::get();
        std::array<InternedName, ResolvedStyle::kPropertyCount> out;
        for (int slot = 0; slot < StyleNames::kColorSlotCount; ++slot) {
            out[std::size_t(slot)] = n.colorSlots[std::size_t(slot)];
            out[std::size_t(ResolvedStyle::ePaletteFirst + slot)] =
                n.colorPalettes[std::size_t(slot)];
        }
        out[ResolvedStyle::eFont] = n.font;
        out[ResolvedStyle::eHorizontalAlignment] = n.horizontalAlignment;
        out[ResolvedStyle::eVerticalAlignment] = n.verticalAlignment;
        out[ResolvedStyle::ePicture] = n.picture;
        out[ResolvedStyle::eAnimationIndex] = n.animationIndex;
        out[ResolvedStyle::eDyeMaskPicture] = n.dyeMaskPicture;
        out[ResolvedStyle::eDyeMaskAnimationIndex] = n.dyeMaskAnimationIndex;
        out[ResolvedStyle::ePictureDisplacement] = n.pictureDisplacement;
        out[ResolvedStyle::eTextDisplacement] = n.textDisplacement;
        out[ResolvedStyle::ePictureIncludesMargin] = n.pictureIncludesMargin;
        return out;
    }();
    return names;
}

} // namespace

InternedName ResolvedStyle::propertyName(int property) {
    // The property must lie in [0, kPropertyCount), the range of the table.
    return propertyNames()[std::size_t(property)];
}

InternedName ResolvedStyle::paletteName(std::int32_t palette, std::int32_t colourIndex) {
    static std::mutex lock;
    static std::map<std::pair<std::int32_t, std::int32_t>, InternedName> names;
    std::lock_guard<std::mutex> guard(lock);
    // The lock guards the shared map. try_emplace inserts an empty name only for a new pair, which
    // is then formatted once: (2, 3) gives "palette2-color3", and every later call returns that
    // same name.
    auto [it, inserted] = names.try_emplace({palette, colourIndex});
    if (inserted)
        it->second = InternedName(fmt::format("palette{}-color{}", palette, colourIndex));
    return it->second;
}

void ResolvedStyle::refresh(const IStyledWidget& widget) {
    refresh(widget, StyleSheet::of(widget));
}

void ResolvedStyle::refresh(const IStyledWidget& widget, StyleSheet* sheet) {
    // Cleared before the sheet check, so a widget without a sheet ends with an empty record rather
    // than values from an earlier refresh.
    clear();
    if (!sheet)
        return;
    // One list is reused for every property instead of allocating a new one each time.
    StyleSheet::tEntryList matching;
    for (int property = 0; property < kPropertyCount; ++property) {
        sheet->getMatchingEntries(widget, propertyName(property), matching);
        auto& values = m_values[std::size_t(property)];
        // Entries are stored in the order the sheet returns them, which is the order value()
        // scans.
        for (const StyleSheet::tRuleEntry* entry : matching)
            values.push_back({entry->selector->states(), entry->value});
    }
}

void ResolvedStyle::clear() {
    for (auto& values : m_values)
        values.clear();
}

const ResolvedStyle::tValue* ResolvedStyle::value(int property, std::uint32_t states) const {
    for (const tStatedValue& candidate : m_values[std::size_t(property)])
        if (candidate.states.holds(states))
            return &candidate.value;
    return nullptr;
}

std::optional<std::int32_t> ResolvedStyle::intValue(int property, std::uint32_t states) const {
    return StyleValue::toInt(value(property, states));
}

std::optional<bool> ResolvedStyle::boolValue(int property, std::uint32_t states) const {
    return StyleValue::toBool(value(property, states));
}

std::optional<GP::Point> ResolvedStyle::pointValue(int property, std::uint32_t states) const {
    return StyleValue::toPoint(value(property, states));
}

std::optional<std::shared_ptr<LazyPicture>>
ResolvedStyle::pictureValue(int property, std::uint32_t states) const {
    return StyleValue::toPicture(value(property, states));
}

std::optional<std::uint32_t> ResolvedStyle::horizontalAlignment(std::uint32_t states) const {
    return StyleValue::toHorizontalAlignment(value(eHorizontalAlignment, states));
}

std::optional<std::uint32_t> ResolvedStyle::verticalAlignment(std::uint32_t states) const {
    return StyleValue::toVerticalAlignment(value(eVerticalAlignment, states));
}

std::optional<UIA::Font*> ResolvedStyle::font(std::uint32_t states,
                                              ManagerContainer* manager) const {
    return StyleValue::toFont(value(eFont, states), manager);
}

std::uint32_t ResolvedStyle::color(const IStyledWidget& widget, int slot,
                                   std::int32_t colourIndex) const {
    const std::uint32_t states = widget.styleStates();
    // A missing or non-colour value gives 0.
    std::uint32_t colour = StyleValue::toColor(value(slot, states)).value_or(0);
    // Slot k's palette number sits at ePaletteFirst + k, so slot 4 reads property 11; 0, also when
    // absent, means no palette.
    const std::int32_t palette = intValue(ePaletteFirst + slot, states).value_or(0);
    if (palette != 0) {
        if (StyleSheet* sheet = StyleSheet::of(widget)) {
            // With palette 2 and colour index 3 this looks up "palette2-color3"; the slot colour
            // stays when the sheet gives no colour for it.
            const auto* entry = sheet->getProperty(widget, paletteName(palette, colourIndex));
            if (auto fromPalette = StyleValue::toColor(entry))
                colour = *fromPalette;
        }
    }
    return colour;
}

} // namespace Lumo::Lwl
