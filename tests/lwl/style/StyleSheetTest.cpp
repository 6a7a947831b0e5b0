/*
 * Exercises a style sheet's rule matching and value conversions with GoogleTest. Each test builds
 * rules from stylesheet text through a fixture helper that treats any parse error as a failure,
 * then queries properties for test widgets, some placed in small trees. A table-driven test covers
 * selector specificity, ancestor matching and attribute matching. Other tests cover state flags
 * read at each query, which sheet a widget answers to, default colours, rule-set replacement,
 * derived picture margins, displacement points, font descriptions, typed readings of values, and
 * resolved records that follow states at once but attributes only at refresh.
 */
#include "lwl/style/StyleSheet.h"
#include "lwl/LazyPicture.h"
#include "lwl/ManagerContainer.h"
#include "lwl/style/ResolvedStyle.h"
#include "lwl/style/StyleValue.h"
#include "support/StyleTestSupport.h"
#include "support/StyleTestWidget.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace Lumo;
using namespace Lumo::Lwl;
using namespace Lumo::Lwl::Testing;

namespace {

class StyleSheetTest : public ::testing::Test {
protected:
    // Builds the sheet's rule set from the text, which must parse cleanly.
    void use(const char* text) {
        // The parser is handed the sheet, and the styles it collects are passed to build
        // afterwards, so a sheet is only rebuilt when this whole helper runs through.
        StyleParser parser(&sheet);
        // ASSERT_TRUE in a helper returns only from use itself; the calling test carries on, and
        // the sheet keeps whatever rules it had before.
        ASSERT_TRUE(parser.processString(text));
        // Errors are grouped by path and then by line, and each one is reported as a non-fatal
        // failure. Text that parses with complaints therefore fails the test, but its rules are
        // still built.
        for (const auto& [path, lines] : parser.errors())
            for (const auto& [line, message] : lines)
                ADD_FAILURE() << line << ": " << message;
        sheet.build(parser.styles());
    }

    std::optional<std::int32_t> intOf(const IStyledWidget& widget, const char* property) {
        // Gives nullopt both when no rule sets the property and when the winning value is not an
        // integer, for example a float such as 12.5.
        return StyleValue::toInt(sheet.getProperty(widget, InternedName(property)));
    }

    // Declared before the sheet, so the toolkit scope is constructed first and destroyed last,
    // around the sheet's whole lifetime.
    ToolkitScope toolkit;
    // Even before use() is called, this sheet already answers from the default text, as the colour
    // test shows.
    StyleSheet sheet{ManagerContainer::instance()};
};

// The tree the selector table runs against.
struct SmallTree {
    // The arguments are the type, the id and the style class. The tree is root > row(Panel,
    // horizontal, kind=info) > {ok, caption(Title, kind=other), text}, then root > tree<Bar> >
    // leaf, then the P/Q/Z/Q chain.
    SmallTree() : root("Bar", "root", "Main") {
        StyleTestWidget& row = root.add("Bar", "row", "Panel");
        row.setHorizontal(true);
        row.setAttribute("kind", "info");
        row.add("Button", "ok");
        row.add("Label", "caption", "Title").setAttribute("kind", "other");
        row.add("MultilineLabel", "text");
        root.add("tree<Bar>", "tree").add("Button", "leaf");
        // P > Q > Z > Q > Button: ".P::.Q Button" finds the inner Q first,
        // whose parent is no P, and must try again above it.
        root.add("Bar", "", "P")
            .add("Bar", "", "Q")
            .add("Bar", "", "Z")
            .add("Bar", "", "Q")
            .add("Button", "deep");
    }
    // The find call also covers the root itself, because the table queries "root" as well as its
    // descendants.
    StyleTestWidget& operator[](const char* id) { return *root.find(id); }
    StyleTestWidget root;
};

// Each property from p1 to p16 isolates one selector question. Rules that tie on specificity are
// decided by their order in this text, so reordering the rules changes the expectations.
const char* const kSelectorRules = R"(
Button { p1: 1; }
Button#ok { p1: 2; }
Bar Button { p1: 3; }
*.Panel Button { p2: 1; }
Bar#row::Button { p2: 2; }
*#root Button { p2: 3; }
Label { p3: 1; }
MultilineLabel { p3: 2; }
*[isHorizontal=false] { p4: 1; }
*[isHorizontal=true] { p4: 2; }
tree Button { p5: 1; }
tree<Bar> Button { p5: 2; }
Button:hover { p7: 1; }
Button { p7: 2; }
Bar[kind^=inf] Button { p8: 1; }
*[getId=caption] { p9: 1; }
*[getClass=Label] { p10: 1; }
*[getStyle=Title] { p11: 1; }
*.Title[getId$=tion] { p12: 1; }
*[kind*=nf] { p13: 1; }
*[kind=info][kind=other] { p14: 1; }
*[kind!=info] { p15: 1; }
*.P::*.Q Button { p16: 1; }
)";

TEST_F(StyleSheetTest, SelectorsPickTheMostSpecificRuleAndTheEarlierOfEqualOnes) {
    use(kSelectorRules);
    SmallTree tree;
    struct Case {
        const char* widget;
        const char* property;
        std::optional<std::int32_t> expected;
        const char* why;
    };
    // Trace for "ok" and p1: Button, Button#ok and Bar Button all match. The rule with an id
    // outranks the rule with two type names, so the answer is 2.
    const Case cases[] = {
        {"ok", "p1", 2, "an id beats two type names"},
        {"leaf", "p1", 3, "an ancestor type adds to a type"},
        {"deep", "p1", 3, "any ancestor bar will do"},
        {"ok", "p2", 2, "Bar#row::Button (id, two types) beats #root Button and .Panel Button"},
        {"leaf", "p2", 3, "the id of a grandparent"},
        {"caption", "p3", 1, "Label"},
        {"text", "p3", 2, "a Label rule does not apply to a MultilineLabel"},
        {"root", "p4", 1, "a vertical bar is not horizontal"},
        {"row", "p4", 2, "a horizontal bar"},
        {"caption", "p4", std::nullopt, "a label has no orientation"},
        {"tree", "p4", std::nullopt, "tree<Bar> is no Bar"},
        {"leaf", "p5", 1, "tree matches tree<Bar>; equal specificity: the earlier rule"},
        {"ok", "p5", std::nullopt, "no tree above"},
        {"ok", "p7", 1, "an unknown state is ignored; the earlier of two equal rules"},
        {"ok", "p8", 1, "an attribute of an ancestor"},
        {"leaf", "p8", std::nullopt, "no ancestor with that attribute"},
        {"caption", "p9", 1, "getId"},
        {"caption", "p10", 1, "getClass is the type name"},
        {"text", "p10", std::nullopt, "getClass of a MultilineLabel"},
        {"caption", "p11", 1, "getStyle is the class"},
        {"caption", "p12", 1, "ends with"},
        {"row", "p13", 1, "contains"},
        {"caption", "p13", std::nullopt, "other does not contain nf"},
        {"row", "p14", std::nullopt, "[a=x][a=y] keeps only =y"},
        {"caption", "p14", 1, "[a=x][a=y] keeps only =y"},
        {"caption", "p15", 1, "other differs from info"},
        {"row", "p15", std::nullopt, "info does not differ"},
        {"ok", "p15", std::nullopt, "no such attribute"},
        {"deep", "p16", 1, "the first ancestor is searched again above its first match"},
        {"leaf", "p16", std::nullopt, "no P::Q above"},
    };
    // Every query runs against the full tree, so the ancestors matter. An expected nullopt means
    // no rule matched or the value is not an integer.
    for (const Case& c : cases)
        EXPECT_EQ(intOf(tree[c.widget], c.property), c.expected)
            << c.widget << " " << c.property << ": " << c.why;
}

TEST_F(StyleSheetTest, StatesAreTestedAtEachQuery) {
    use(R"(
Button { index: 0; }
Button:over { index: 1; }
Button:down { index: 2; }
Button:over:down { index: 3; }
Button:!enabled { index: 4; }
)");
    StyleTestWidget button("Button", "b");
    struct Case {
        std::uint32_t states;
        std::int32_t expected;
    };
    // Each state is one bit, shifted by its StyleNames index, so a case's mask is simply the OR of
    // these constants.
    const std::uint32_t enabled = 1u << StyleNames::eEnabled, over = 1u << StyleNames::eOver,
                        down = 1u << StyleNames::eDown;
    // With the mask 0, the only state rule that applies is Button:!enabled, so the answer is 4.
    // With over set and enabled clear, both :over and :!enabled match at equal weight, and the
    // earlier of the two gives 1.
    const Case cases[] = {
        {enabled, 0}, {enabled | over, 1}, {enabled | down, 2}, {enabled | over | down, 3},
        {0, 4},       {over, 1}, // ":over" comes before ":!enabled"
    };
    for (const Case& c : cases) {
        // The mask is replaced without rebuilding the sheet or forgetting the widget, so each
        // query has to read the current states.
        button.setStates(c.states);
        EXPECT_EQ(intOf(button, "index"), c.expected) << "states " << c.states;
    }
}

TEST_F(StyleSheetTest, OwnAttributesComeBeforeAccessors) {
    use("*[getId=caption] { p: 1; }");
    StyleTestWidget label("Label", "caption");
    EXPECT_EQ(intOf(label, "p"), 1);
    // Once the widget has its own attribute named getId, that attribute shadows the accessor, and
    // the selector now compares against "something else".
    label.setAttribute("getId", "something else");
    EXPECT_EQ(intOf(label, "p"), std::nullopt);
}

TEST_F(StyleSheetTest, AWidgetAnswersToItsPanesSheetOrTheDefaultOneAndOutsideAPaneToNone) {
    StyleTestWidget widget("Label", "w");
    // A widget that is inside a pane but has no pane sheet of its own falls back to the
    // container's default sheet.
    EXPECT_EQ(StyleSheet::of(widget), &ManagerContainer::instance()->defaultStyleSheet());
    widget.setPaneStyleSheet(&sheet);
    EXPECT_EQ(StyleSheet::of(widget), &sheet);
    widget.setInPane(false);
    // Outside a pane there is no sheet at all.
    EXPECT_EQ(StyleSheet::of(widget), nullptr);
    ResolvedStyle record;
    // Refreshing a record for a widget that has no sheet leaves every slot empty instead of
    // failing.
    record.refresh(widget);
    EXPECT_TRUE(record.values(ResolvedStyle::eBackgroundColor).empty());
}

TEST_F(StyleSheetTest, TheDefaultTextGivesEveryWidgetItsColours) {
    // No use() call here, so these answers come from the sheet's default text alone.
    StyleTestWidget label("Label", "l"), bar("Bar", "b");
    auto colour = [&](const IStyledWidget& w, const char* p) {
        return StyleValue::toColor(sheet.getProperty(w, InternedName(p)));
    };
    EXPECT_EQ(colour(label, "background-color"), 0xFFC0C0C0u);
    EXPECT_EQ(colour(label, "foreground-color"), 0xFF000000u);
    EXPECT_EQ(colour(bar, "background-color"), 0xFF202020u);
    // Setting the over state alone switches the label to a lighter background.
    label.setState(StyleNames::eOver, true);
    EXPECT_EQ(colour(label, "background-color"), 0xFFD0D0D0u);
}

TEST_F(StyleSheetTest, ANewRuleSetLeavesNoStaticCandidatesOfTheOldOne) {
    use("Label { p: 1; }");
    StyleTestWidget label("Label", "l"), other("Label", "o");
    EXPECT_EQ(intOf(label, "p"), 1);
    EXPECT_EQ(intOf(other, "p"), 1);
    // Dropping one widget's cached static matches leaves only the label's entry behind.
    sheet.forgetWidget(other);
    EXPECT_EQ(sheet.staticMatchCount(), 1u);
    // After the rebuild, the label's old cached entry must not be reused: the new Label#l rule
    // wins for it, and the plain Label rule applies to the other widget.
    use("Label { p: 2; } Label#l { p: 3; }");
    EXPECT_EQ(intOf(label, "p"), 3);
    EXPECT_EQ(intOf(other, "p"), 2);
}

TEST_F(StyleSheetTest, MatchingEntriesIncludeAttributesAndLeaveStatesOpen) {
    use(R"(
Button { p: 1; }
Button[a=x] { p: 2; }
Button:over { p: 3; }
Button[a=y] { p: 4; }
)");
    StyleTestWidget button("Button", "b");
    button.setAttribute("a", "x");
    StyleSheet::tEntryList entries;
    // Matching checks the widget's attributes but ignores states. Button:over is listed even
    // though the button is not over, while Button[a=y] is left out because its attribute does not
    // match.
    sheet.getMatchingEntries(button, InternedName("p"), entries);
    std::vector<std::int32_t> values;
    for (const auto* entry : entries)
        values.push_back(*StyleValue::toInt(&entry->value));
    // The list comes back with the state rule first, then the attribute rule, then the plain type
    // rule.
    EXPECT_EQ(values, (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_EQ(sheet.getWinningEntry(button, InternedName("p"))->selector->source().line, 3);
}

// ------------------------------------------------------------------ derived values

TEST_F(StyleSheetTest, FixedBordersSetTheMarginsAndStretchDirectionsOfBothPictures) {
    // Both pictures are 20 by 20. They are registered under upper-case names and found through the
    // lower-case url() names in the rules.
    registerResource("PICTURE", "FIX.PNG", pngBytes(20, 20, 0xFF102030));
    registerResource("PICTURE", "MASK.PNG", pngBytes(20, 20, 0x80FFFFFF));
    struct Case {
        const char* declarations;
        std::int32_t top, bottom, left, right, flags;
    };
    // The flags come out as 1 for top and bottom sides only, 2 for left and right only, and 3 for
    // both. A later fixed-left overrides only its own side of an earlier fixed. Percent and float
    // sizes give no margins.
    const Case cases[] = {
        {"fixed: 4;", 4, 4, 4, 4, 3},
        {"fixed: 6px;", 6, 6, 6, 6, 3},
        {"fixed-top: 2;", 2, 0, 0, 0, 1},
        {"fixed-bottom: 3px;", 0, 3, 0, 0, 1},
        {"fixed-left: 2; fixed-right: 5;", 0, 0, 2, 5, 2},
        {"fixed: 4; fixed-left: 1;", 4, 4, 1, 4, 3},
        {"fixed: 4%;", 0, 0, 0, 0, 0},
        {"fixed: 1.5;", 0, 0, 0, 0, 0},
    };
    StyleTestWidget label("Label", "l");
    for (const Case& c : cases) {
        const std::string text =
            std::string("Label { image: url(\"fix.png\"); dye-mask: url(\"mask.png\"); ") +
            c.declarations + " animations: 2; }";
        use(text.c_str());
        // The image and the dye mask must both receive the same margins and flags.
        for (const char* property : {"picture", "dye-mask-picture"}) {
            auto lazy = StyleValue::toPicture(sheet.getProperty(label, InternedName(property)));
            ASSERT_TRUE(lazy && *lazy) << property;
            auto picture = (*lazy)->get(1.0f);
            ASSERT_TRUE(picture) << property;
            EXPECT_EQ(picture->topMargin(), c.top) << c.declarations << " " << property;
            EXPECT_EQ(picture->bottomMargin(), c.bottom) << c.declarations;
            EXPECT_EQ(picture->leftMargin(), c.left) << c.declarations;
            EXPECT_EQ(picture->rightMargin(), c.right) << c.declarations;
            EXPECT_EQ(picture->marginFlags(), c.flags) << c.declarations;
        }
        auto picture =
            (*StyleValue::toPicture(sheet.getProperty(label, InternedName("picture"))))->get(1);
        // "animations: 2" splits the 20-pixel-high picture into two frames, each 20 by 10.
        EXPECT_EQ(picture->frameCount(), 2);
        EXPECT_EQ(picture->frameSize(), (UIA::Picture::tPoint{20, 10}));
    }
}

TEST_F(StyleSheetTest, RelativePositionsBecomePointsWithAMissingComponentZero) {
    use(R"(
Label { relative-left: 3; foreground-relative-top: -2px; }
Label#both { relative-left: 1px; relative-top: 7; }
Label#none { relative-left: 1.5; }
)");
    StyleTestWidget label("Label", "l"), both("Label", "both"), none("Label", "none");
    auto point = [&](const IStyledWidget& w, const char* p) {
        const auto* value = sheet.getProperty(w, InternedName(p));
        if (value) {
            EXPECT_EQ(value->unit, Property::ePoint);
        }
        return StyleValue::toPoint(value);
    };
    // Only relative-left is given, so the missing y component becomes 0.
    EXPECT_EQ(point(label, "picture-displacement"), (GP::Point{3, 0}));
    EXPECT_EQ(point(label, "text-displacement"), (GP::Point{0, -2}));
    EXPECT_EQ(point(both, "picture-displacement"), (GP::Point{1, 7}));
    // The id rule sets just the picture point, so the text point is still taken from the plain
    // Label rule.
    EXPECT_EQ(point(both, "text-displacement"), (GP::Point{0, -2})) << "from the Label rule";
    // A float is no displacement: the "Label" rule's point stays the answer.
    EXPECT_EQ(point(none, "picture-displacement"), (GP::Point{3, 0}));
}

TEST_F(StyleSheetTest, FontPropertiesMakeOneFontDescription) {
    ManagerContainer& manager = *ManagerContainer::instance();
    const UIA::FontDescription& standard = ManagerContainer::defaultFontDescription();
    // These are the default description's values; a rule whose result equals them yields no font
    // property.
    EXPECT_EQ(standard.resourceNumber, 1u);
    EXPECT_EQ(standard.pixelSize, 12);
    EXPECT_TRUE(standard.name.empty());
    use(R"(
Label#styled { font-name: url("raldo.ttf"); font-size: 13px; font-style: bold; font-style: underline; font-style: wavy; font-resid: 7; }
Label#family { font-family: Sans; font-hinting: true; }
Label#sized { font-size: 14; }
Label#same { font-size: 12; font-hinting: false; }
Label#float { font-size: 12.5; }
)");
    StyleTestWidget root("Bar", "root");
    // Each call adds a new label under root so that the widget outlives the sheet's cache entry
    // for it.
    auto descriptionOf = [&](const char* id) -> std::optional<UIA::FontDescription> {
        // The sheet keys its cache by widget: each label stays for the test.
        StyleTestWidget& label = root.add("Label", id);
        const auto* value = sheet.getProperty(label, InternedName("font"));
        if (!value)
            return std::nullopt;
        EXPECT_EQ(value->unit, Property::eFont);
        // The font is mapped back to its description by searching the manager's cache for the same
        // pointer.
        UIA::Font* font = *StyleValue::toFont(value, &manager);
        for (const auto& [description, cached] : manager.fontCache())
            if (cached && cached.get() == font)
                return description;
        return std::nullopt;
    };
    auto styled = descriptionOf("styled");
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->name, "raldo.ttf");
    EXPECT_EQ(styled->resourceNumber, 0u) << "a named font is found by its name";
    EXPECT_EQ(styled->pixelSize, 13);
    // The three font-style declarations add up to these bits, and the font-resid of 7 is set aside
    // because a name is given.
    EXPECT_EQ(styled->styleBits, 0x1u | 0x4u);
    auto family = descriptionOf("family");
    ASSERT_TRUE(family);
    EXPECT_EQ(family->name, "Sans");
    EXPECT_EQ(family->styleBits, 0x8u | 0x10u);
    auto sized = descriptionOf("sized");
    ASSERT_TRUE(sized);
    // Giving only a size keeps the default's empty name and its resource number.
    EXPECT_EQ(sized->name, "");
    EXPECT_EQ(sized->resourceNumber, 1u);
    EXPECT_EQ(sized->pixelSize, 14);
    // Both of these return nullopt because the sheet gives no font property for these two labels.
    EXPECT_EQ(descriptionOf("same"), std::nullopt) << "equal to the default font";
    EXPECT_EQ(descriptionOf("float"), std::nullopt) << "a float size does not count";
}

// ------------------------------------------------------------------ typed values

TEST_F(StyleSheetTest, TypedReadingsOfValues) {
    use(R"(
Label {
  i: 7px; f: 12.5; n: no; yes-word: yes; false-word: false; other-word: maybe;
  flag: true; one: 1; pct: 1%; colour: #102030; url: url("x.png");
  h-left: left; h-right: right; h-center: center; h-odd: middle;
  v-top: top; v-bottom: bottom; v-center: center; v-odd: middle;
}
)");
    StyleTestWidget label("Label", "l");
    auto value = [&](const char* p) { return sheet.getProperty(label, InternedName(p)); };
    EXPECT_EQ(StyleValue::toInt(value("i")), 7);
    // A float does not read as an integer; "no" reads as 0, as false, as a transparent colour, as
    // a null picture and as a null font.
    EXPECT_EQ(StyleValue::toInt(value("f")), std::nullopt) << "width: 12.5 is not given";
    EXPECT_EQ(StyleValue::toInt(value("n")), 0) << "width: no gives 0";
    EXPECT_EQ(StyleValue::toInt(value("colour")), std::nullopt);
    EXPECT_EQ(StyleValue::toBool(value("flag")), true);
    EXPECT_EQ(StyleValue::toBool(value("one")), true);
    EXPECT_EQ(StyleValue::toBool(value("pct")), std::nullopt);
    EXPECT_EQ(StyleValue::toBool(value("yes-word")), true);
    EXPECT_EQ(StyleValue::toBool(value("false-word")), false);
    EXPECT_EQ(StyleValue::toBool(value("n")), false);
    EXPECT_EQ(StyleValue::toBool(value("other-word")), std::nullopt);
    EXPECT_EQ(StyleValue::toColor(value("colour")), 0xFF102030u);
    EXPECT_EQ(StyleValue::toColor(value("n")), 0u) << "no is transparent, and given";
    EXPECT_EQ(StyleValue::toColor(value("i")), std::nullopt);
    // The optional is set but holds nullptr, which is different from the "not a picture" result
    // returned for the URL.
    auto noPicture = StyleValue::toPicture(value("n"));
    ASSERT_TRUE(noPicture);
    EXPECT_EQ(*noPicture, nullptr);
    EXPECT_EQ(StyleValue::toPicture(value("url")), std::nullopt) << "a URL is no picture value";
    EXPECT_EQ(StyleValue::toFont(value("n"), ManagerContainer::instance()),
              static_cast<UIA::Font*>(nullptr));
    // A value that is not a font reads as the font of the default description rather than as
    // nullopt.
    UIA::Font* fallback = *StyleValue::toFont(value("i"), ManagerContainer::instance());
    EXPECT_EQ(
        fallback,
        ManagerContainer::instance()->getFont(ManagerContainer::defaultFontDescription()).get());
    // An unknown word such as "middle" gives the same code as "left".
    const std::pair<const char*, std::uint32_t> horizontal[] = {
        {"h-left", 0x1000}, {"h-right", 0x1}, {"h-center", 0}, {"h-odd", 0x1000}};
    for (auto [p, code] : horizontal)
        EXPECT_EQ(StyleValue::toHorizontalAlignment(value(p)), code) << p;
    const std::pair<const char*, std::uint32_t> vertical[] = {
        {"v-top", 0x100}, {"v-bottom", 0x10}, {"v-center", 0}, {"v-odd", 0x1000}};
    for (auto [p, code] : vertical)
        EXPECT_EQ(StyleValue::toVerticalAlignment(value(p)), code) << p;
    // A URL is no alignment word, so the result is nullopt rather than the fallback code.
    EXPECT_EQ(StyleValue::toHorizontalAlignment(value("url")), std::nullopt);
}

// ------------------------------------------------------------- resolved records

TEST_F(StyleSheetTest, ResolvedRecordsFollowStatesAtOnceAndAttributesAtRefresh) {
    use(R"(
Button { animation-index: 0; background-color: #010101; }
Button[step=S3] { animation-index: 3; }
Button:over { animation-index: 4; background-color: #020202; }
)");
    StyleTestWidget button("Button", "b");
    button.setPaneStyleSheet(&sheet);
    ResolvedStyle record;
    record.refresh(button);
    // The record matches attributes at refresh time, while intValue takes the current state mask,
    // so state rules are resolved on every call.
    const auto index = [&] {
        return record.intValue(ResolvedStyle::eAnimationIndex, button.styleStates());
    };
    EXPECT_EQ(index(), 0);
    button.setAttribute("step", "S3");
    // The attribute is already set, but the record still holds the matches from its last refresh.
    EXPECT_EQ(index(), 0) << "attributes take effect at the next refresh";
    record.refresh(button);
    EXPECT_EQ(index(), 3);
    button.setState(StyleNames::eOver, true);
    EXPECT_EQ(index(), 4) << "states take effect at once";
    // The over state also switches the background colour, read here with palette index 0.
    EXPECT_EQ(record.color(button, ResolvedStyle::eBackgroundColor, 0), 0xFF020202u);
}

TEST_F(StyleSheetTest, APaletteNumberTakesTheColourFromThePalette) {
    use(R"(
Label { background-color: #000001; foreground-color: #000002; }
Label#palette { background-color-palette: 2; palette2-color0: #0000FF; palette2-color3: #00FF00; }
)");
    StyleTestWidget plain("Label", "plain"), palette("Label", "palette");
    for (StyleTestWidget* w : {&plain, &palette})
        w->setPaneStyleSheet(&sheet);
    ResolvedStyle record;
    record.refresh(plain);
    EXPECT_EQ(record.color(plain, ResolvedStyle::eBackgroundColor, 0), 0xFF000001u);
    record.refresh(palette);
    // "background-color-palette: 2" redirects the background slot to the paletteN-colorM
    // properties, so index 0 reads palette2-color0.
    EXPECT_EQ(record.color(palette, ResolvedStyle::eBackgroundColor, 0), 0xFF0000FFu);
    EXPECT_EQ(record.color(palette, ResolvedStyle::eBackgroundColor, 3), 0xFF00FF00u);
    EXPECT_EQ(record.color(palette, ResolvedStyle::eBackgroundColor, 1), 0xFF000001u)
        << "no palette colour for that index: the slot's own colour";
    EXPECT_EQ(record.color(palette, ResolvedStyle::eForegroundColor, 0), 0xFF000002u);
    // The dye colour has no rule, so it reads as 0 rather than falling back to another slot.
    EXPECT_EQ(record.color(palette, ResolvedStyle::eDyeColor, 0), 0u) << "not given: 0";
    // The slot numbers that borderSlot returns are checked as fixed values.
    EXPECT_EQ(ResolvedStyle::borderSlot(ResolvedStyle::eBackgroundColor), 5);
    EXPECT_EQ(ResolvedStyle::borderSlot(ResolvedStyle::eForegroundColor), 6);
    // paletteName builds the same name that the palette rules use in the text.
    EXPECT_EQ(ResolvedStyle::paletteName(2, 0), InternedName("palette2-color0"));
}

} // namespace
