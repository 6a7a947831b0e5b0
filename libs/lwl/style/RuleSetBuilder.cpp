/*
 * Turns each parsed style into index entries. The style's selectors are compiled once and shared,
 * and every declaration is inserted under its own name for each selector. The same declarations
 * are fed into a tDerived that gathers font, picture and offset settings; after the last
 * declaration these become extra entries under the picture, displacement and font names. Every
 * insertion keeps a property's list in non-increasing specificity. The manager is optional:
 * without it pictures are empty lazy pictures and fonts are null.
 */
#include "lwl/style/RuleSetBuilder.h"

#include "lwl/LazyPicture.h"
#include "lwl/ManagerContainer.h"
#include "lwl/style/StyleNames.h"

#include <algorithm>

namespace Lumo::Lwl {
namespace {

using UIA::FontDescription;

// An int whose unit is one of those the derived value accepts.
std::optional<std::int32_t> intOf(const StyleParser::tPropertyValue& value, bool pixelsToo) {
    // Only the int alternative counts, so a float such as 1.5 is ignored; "12px" passes only when
    // pixelsToo is set, and "12%" never passes.
    const auto* i = std::get_if<std::int32_t>(&value.value);
    if (!i)
        return std::nullopt;
    if (value.unit == Property::eNone || (pixelsToo && value.unit == Property::ePixels))
        return *i;
    return std::nullopt;
}

const std::string* stringOf(const StyleParser::tPropertyValue& value, Property::eUnit unit) {
    // Null when the unit differs, even if the value holds a string.
    return value.unit == unit ? std::get_if<std::string>(&value.value) : nullptr;
}

} // namespace

RuleSetBuilder::RuleSetBuilder(ManagerContainer* manager, StyleSheet::tIndex& index)
    : m_manager(manager), m_index(index) {}

RuleSetBuilder::tDerived RuleSetBuilder::startingValues() {
    tDerived derived;
    // Starting from the default font lets fontDiffersFromDefault see only what the style changed.
    // Frame count 1 is what a picture gets without an animations declaration.
    derived.font = ManagerContainer::defaultFontDescription();
    for (tPictureDescription* picture : {&derived.image, &derived.dyeMask})
        picture->properties.setFrameCount(1);
    return derived;
}

void RuleSetBuilder::addStyle(const StyleParser::tStyle& style) {
    tSelectors selectors;
    // Compiled once per selector; every entry of this style shares the same compiled object.
    for (const auto& selector : style.selectors)
        selectors.push_back(std::make_shared<const CompiledSelector>(selector));
    tDerived derived = startingValues();
    for (const auto& declaration : style.declarations) {
        // insert places a value after entries of equal specificity, so for the same selector an
        // earlier declaration of a property stays ahead of a later one.
        for (const auto& selector : selectors)
            insert(declaration.property, selector, declaration.value);
        feed(declaration, derived);
    }
    // Derived entries are added only after every declaration, so each derived value reflects the
    // style's last declaration of each part.
    addDerived(selectors, derived);
}

// A "fixed" border applies to both pictures and makes them stretchable in
// the direction of that border.
void RuleSetBuilder::setFixed(tDerived& derived, const InternedName& side, std::int32_t value) {
    const StyleNames& n = StyleNames::get();
    for (tPictureDescription* picture : {&derived.image, &derived.dyeMask}) {
        UIA::PictureProperties& p = picture->properties;
        // The plain fixed name sets all four margins and both stretch flags. A side name sets one
        // margin and the flag of its axis: fixedTop sets the top margin and the top/bottom flag.
        const bool all = side == n.fixed;
        if (all || side == n.fixedTop)
            p.setTopMargin(value);
        if (all || side == n.fixedBottom)
            p.setBottomMargin(value);
        if (all || side == n.fixedLeft)
            p.setLeftMargin(value);
        if (all || side == n.fixedRight)
            p.setRightMargin(value);
        if (all || side == n.fixedTop || side == n.fixedBottom)
            p.setTopBottomMargins(true);
        if (all || side == n.fixedLeft || side == n.fixedRight)
            p.setLeftRightMargins(true);
    }
}

void RuleSetBuilder::feed(const StyleParser::tDeclaration& declaration, tDerived& derived) const {
    const StyleNames& n = StyleNames::get();
    const InternedName property = declaration.property;
    const tValue& value = declaration.value;
    FontDescription& font = derived.font;

    if (property == n.fontSize) {
        if (auto size = intOf(value, true))
            font.pixelSize = *size;
    } else if (property == n.fontHinting) {
        // Read from the bool alternative whatever the unit: true sets the hinting bit, false
        // clears it.
        if (const auto* on = std::get_if<bool>(&value.value))
            font.styleBits = *on ? (font.styleBits | FontDescription::kHinting)
                                 : (font.styleBits & ~FontDescription::kHinting);
    } else if (property == n.fontStyle) {
        // Known words only add bits and never remove them; an unknown word changes nothing.
        if (const auto* word = std::get_if<std::string>(&value.value)) {
            if (*word == "bold")
                font.styleBits |= 0x1;
            else if (*word == "italic")
                font.styleBits |= 0x2;
            else if (*word == "underline")
                font.styleBits |= FontDescription::kUnderline;
        }
    } else if (property == n.fontResid) {
        if (auto number = intOf(value, false))
            font.resourceNumber = std::uint32_t(*number);
    } else if (property == n.fontName || property == n.fontFamily) {
        const bool family = property == n.fontFamily;
        // The unit must match: a name is taken only from url("..."), a family only from a bare
        // identifier.
        if (const std::string* name =
                stringOf(value, family ? Property::eString : Property::eUrl)) {
            font.name = *name;
            // A later name or family replaces an earlier one, and familyName records which kind
            // came last.
            derived.fontNamed = true;
            derived.familyName = family;
        }
    } else if (property == n.image || property == n.dyeMask) {
        if (const std::string* name = stringOf(value, Property::eUrl))
            (property == n.image ? derived.image : derived.dyeMask).name = *name;
    } else if (property == n.animations || property == n.dyeMaskAnimations) {
        // Frame counts accept only a unitless int.
        if (auto frames = intOf(value, false))
            (property == n.animations ? derived.image : derived.dyeMask)
                .properties.setFrameCount(*frames);
    } else if (property == n.fixed || property == n.fixedTop || property == n.fixedBottom ||
               property == n.fixedLeft || property == n.fixedRight) {
        // The border accepts a bare number or px.
        if (auto border = intOf(value, true))
            setFixed(derived, property, *border);
    } else if (property == n.relativeLeft || property == n.relativeTop ||
               property == n.foregroundRelativeLeft || property == n.foregroundRelativeTop) {
        if (auto offset = intOf(value, true)) {
            // Kept as optionals, so an explicit 0 still counts as given and produces a
            // displacement entry.
            if (property == n.relativeLeft)
                derived.relativeLeft = offset;
            else if (property == n.relativeTop)
                derived.relativeTop = offset;
            else if (property == n.foregroundRelativeLeft)
                derived.textLeft = offset;
            else
                derived.textTop = offset;
        }
    }
}

void RuleSetBuilder::addDerived(const tSelectors& selectors, const tDerived& derived) {
    const StyleNames& n = StyleNames::get();
    std::optional<tValue> picture, dyeMask, pictureOffset, textOffset, font;
    // Frame counts or margins without an image name give no picture entry.
    if (!derived.image.name.empty())
        picture = tValue(makePicture(derived.image), Property::eUrl);
    if (!derived.dyeMask.name.empty())
        dyeMask = tValue(makePicture(derived.dyeMask), Property::eUrl);
    // A missing component is 0, so only a left offset of 5 gives the point (5, 0).
    if (derived.relativeLeft || derived.relativeTop)
        pictureOffset =
            tValue(GP::Point{derived.relativeLeft.value_or(0), derived.relativeTop.value_or(0)},
                   Property::ePoint);
    if (derived.textLeft || derived.textTop)
        textOffset = tValue(GP::Point{derived.textLeft.value_or(0), derived.textTop.value_or(0)},
                            Property::ePoint);
    // Only size, resource number and style bits are compared; a font named the same as the default
    // still counts as named.
    if (derived.fontNamed || fontDiffersFromDefault(derived))
        font = makeFont(derived);

    for (const auto& selector : selectors) {
        if (picture)
            insert(n.picture, selector, *picture);
        if (dyeMask)
            insert(n.dyeMaskPicture, selector, *dyeMask);
        if (pictureOffset)
            insert(n.pictureDisplacement, selector, *pictureOffset);
        if (textOffset)
            insert(n.textDisplacement, selector, *textOffset);
        if (font)
            insert(n.font, selector, *font);
    }
}

std::shared_ptr<LazyPicture>
RuleSetBuilder::makePicture(const tPictureDescription& description) const {
    // Without a manager the entry still exists, holding an empty lazy picture.
    if (!m_manager)
        return std::make_shared<LazyPicture>();
    return m_manager->makeStylePicture(description.name, description.properties);
}

bool RuleSetBuilder::fontDiffersFromDefault(const tDerived& derived) const {
    const FontDescription& d = ManagerContainer::defaultFontDescription();
    const FontDescription& f = derived.font;
    return f.pixelSize != d.pixelSize || f.resourceNumber != d.resourceNumber ||
           f.styleBits != d.styleBits;
}

// A named font is found by its name (resource number 0); otherwise the
// default font's name with the style's size, number and flags.
StyleParser::tPropertyValue RuleSetBuilder::makeFont(const tDerived& derived) const {
    FontDescription description = derived.font;
    if (derived.fontNamed) {
        description.resourceNumber = 0;
        // kFamilyName marks that the name came from a family declaration.
        if (derived.familyName)
            description.styleBits |= FontDescription::kFamilyName;
    } else {
        description.name = ManagerContainer::defaultFontDescription().name;
    }
    // Without a manager the font value holds a null pointer.
    UIA::Font* font = m_manager ? m_manager->getFont(description).get() : nullptr;
    return tValue(font, Property::eFont);
}

void RuleSetBuilder::insert(InternedName property,
                            const std::shared_ptr<const CompiledSelector>& selector,
                            const tValue& value) {
    std::vector<StyleSheet::tRuleEntry>& list = m_index[property];
    const std::uint32_t specificity = selector->specificity();
    // The list stays in non-increasing specificity, so partition_point finds the first lower
    // entry: inserting 20 into [30, 20, 20, 10] goes at index 3, after the existing 20s.
    auto at = std::partition_point(list.begin(), list.end(), [&](const StyleSheet::tRuleEntry& e) {
        return e.specificity >= specificity;
    });
    StyleSheet::tRuleEntry entry;
    entry.selector = selector;
    entry.value = value;
    entry.specificity = specificity;
    list.insert(at, std::move(entry));
}

} // namespace Lumo::Lwl
