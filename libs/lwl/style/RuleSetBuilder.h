#pragma once
// Turns parsed styles into rule entries: every declaration of a style under
// its own name for every selector of the style, and the values derived from
// several declarations: "picture" and "dye-mask-picture" (lazy pictures from
// the image descriptions), "picture-displacement" and "text-displacement"
// (points) and "font" (a font from the font description). Each entry goes
// into its property's list after every entry of greater or equal specificity.
#include "lwl/style/StyleSheet.h"
#include "uia/font/FontDescription.h"
#include "uia/picture/PictureProperties.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo::Lwl {

class ManagerContainer;

class RuleSetBuilder {
public:
    // The manager (which may be absent) makes fonts and picture loaders.
    RuleSetBuilder(ManagerContainer* manager, StyleSheet::tIndex& index);

    void addStyle(const StyleParser::tStyle& style);

private:
    using tValue = StyleParser::tPropertyValue;
    using tSelectors = std::vector<std::shared_ptr<const CompiledSelector>>;

    struct tPictureDescription {
        std::string name; // empty: no picture named
        UIA::PictureProperties properties;
    };
    // What a style's declarations say about its font, pictures and offsets.
    struct tDerived {
        UIA::FontDescription font;
        bool fontNamed = false;
        bool familyName = false;
        tPictureDescription image;
        tPictureDescription dyeMask;
        std::optional<std::int32_t> relativeLeft, relativeTop;
        std::optional<std::int32_t> textLeft, textTop;
    };

    static tDerived startingValues();
    static void setFixed(tDerived& derived, const InternedName& side, std::int32_t value);
    void feed(const StyleParser::tDeclaration& declaration, tDerived& derived) const;
    void addDerived(const tSelectors& selectors, const tDerived& derived);
    std::shared_ptr<LazyPicture> makePicture(const tPictureDescription& description) const;
    tValue makeFont(const tDerived& derived) const;
    bool fontDiffersFromDefault(const tDerived& derived) const;
    void insert(InternedName property, const std::shared_ptr<const CompiledSelector>& selector,
                const tValue& value);

    ManagerContainer* m_manager;
    StyleSheet::tIndex& m_index;
};

} // namespace Lumo::Lwl
