// Bar layout: directions, spacing, margins, outer margins, fixed positions,
// the flexible child, hidden and floating children, size limits, automatic
// breadth, and the self-checks that report contradictions between the
// stylesheet and automatic sizing.
#include "support/WidgetTestSupport.h"

#include "lwl/style/StyleNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Lumo::Lwl::Testing {
namespace {

// A box in pixels; the defaulted == compares all four fields so EXPECT_EQ can compare boxes, and
// operator<< prints them when a check fails.
struct tBox {
    std::int32_t x, y, w, h;
    friend bool operator==(const tBox&, const tBox&) = default;
};

std::ostream& operator<<(std::ostream& out, const tBox& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

// A child's box relative to the bar's top-left corner, from the absolute
// positions of the update pass.
tBox boxIn(const Widget& bar, const Widget& child) {
    // Only the position is made relative; width and height come straight from the child.
    return {child.absolutePosition().x - bar.absolutePosition().x,
            child.absolutePosition().y - bar.absolutePosition().y, child.width(), child.height()};
}

// One table scenario: setup runs after the children exist and before the update, and the size of
// expected decides how many children c0, c1, ... are created.
struct tCase {
    const char* name;
    std::int32_t direction;
    const char* styles;
    std::function<void(Bar& bar, std::vector<std::shared_ptr<Bar>>& children)> setup;
    // nullopt: the child takes no part and is not checked.
    std::vector<std::optional<tBox>> expected;
};

// Worked numbers: in the flexible case the content runs from 10 to 290; c0 sits at 10 + 2 = 12, c1
// starts at 12 + 50 + 5 + 3 = 70, c2 ends at 290 so starts at 230, leaving c1 230 - 5 - 3 - 70 =
// 152. Bottom to top: c0's bottom is 300 - 10 = 290, so y = 250; c1 is 250 - 4 - 2 - 20 = 224.
// Right to left: 571 - 105 = 466, then 466 - 7 - 105 = 354; margin-left 10 shifts both by 10.
const tCase kCases[] = {
    {"left to right with spacing",
     Bar::eLeftToRight,
     "Bar#bar { width: 300px; height: 50px; spacing: 7; }\n"
     "Bar#c0, Bar#c1 { width: 100px; }\n",
     {},
     {tBox{0, 0, 100, 50}, tBox{107, 0, 100, 50}}},
    {"a left margin moves the row",
     Bar::eLeftToRight,
     "Bar#bar { width: 300px; height: 50px; spacing: 7; margin-left: 19px; }\n"
     "Bar#c0, Bar#c1 { width: 100px; }\n",
     {},
     {tBox{19, 0, 100, 50}, tBox{126, 0, 100, 50}}},
    {"right to left, first child rightmost",
     Bar::eRightToLeft,
     "Bar#bar { width: 571px; height: 33px; spacing: 7; }\n"
     "Bar#c0, Bar#c1 { width: 105px; }\n",
     {},
     {tBox{466, 0, 105, 33}, tBox{354, 0, 105, 33}}},
    {"right to left starts at the width less the right margin, from the content origin",
     Bar::eRightToLeft,
     "Bar#bar { width: 571px; height: 33px; spacing: 7; margin-left: 10px; }\n"
     "Bar#c0, Bar#c1 { width: 105px; }\n",
     {},
     {tBox{476, 0, 105, 33}, tBox{364, 0, 105, 33}}},
    {"top to bottom with outer margins",
     Bar::eTopToBottom,
     "Bar#bar { width: 200px; height: 300px; spacing: 5; }\n"
     "Bar#c0 { height: 40px; outer-margin: 3px; }\n"
     "Bar#c1 { height: 20px; outer-margin-left: 8px; }\n",
     {},
     {tBox{3, 3, 194, 40}, tBox{8, 51, 192, 20}}},
    {"bottom to top from the bottom margin",
     Bar::eBottomToTop,
     "Bar#bar { width: 200px; height: 300px; spacing: 4; margin-bottom: 10px; }\n"
     "Bar#c0 { height: 40px; }\n"
     "Bar#c1 { height: 20px; outer-margin-bottom: 2px; }\n",
     {},
     {tBox{0, 250, 200, 40}, tBox{0, 224, 200, 20}}},
    {"breadth follows the inner breadth within the limits",
     Bar::eLeftToRight,
     "Bar#bar { width: 300px; height: 60px; margin-top: 5px; margin-bottom: 5px; }\n"
     "Bar#c0 { width: 100px; }\n"
     "Bar#c1 { width: 100px; height: 33px; }\n"
     "Bar#c2 { width: 50px; outer-margin-top: 4px; }\n",
     {},
     {tBox{0, 5, 100, 50}, tBox{100, 5, 100, 33}, tBox{200, 9, 50, 46}}},
    {"a child placed by the stylesheet keeps its place and takes no space",
     Bar::eLeftToRight,
     "Bar#bar { width: 300px; height: 50px; }\n"
     "Bar#c0 { width: 100px; x: 150px; y: 5px; }\n"
     "Bar#c1 { width: 100px; }\n",
     {},
     {tBox{150, 5, 100, 18}, tBox{0, 0, 100, 50}}},
    {"hidden and floating children take no part",
     Bar::eLeftToRight,
     "Bar#bar { width: 300px; height: 50px; spacing: 9; }\n"
     "Bar#c0, Bar#c1, Bar#c2 { width: 100px; }\n",
     [](Bar&, std::vector<std::shared_ptr<Bar>>& c) {
         // c2 then lands at x 0, as though c0 and c1 and their spacing were not there.
         c[0]->setVisible(false);
         c[1]->setFloating(true);
     },
     {std::nullopt, std::nullopt, tBox{0, 0, 100, 50}}},
    {"the flexible child takes the rest of the length",
     Bar::eLeftToRight,
     "Bar#bar { width: 300px; height: 40px; margin-left: 10px; margin-right: 10px; "
     "spacing: 5; }\n"
     "Bar#c0 { width: 50px; outer-margin-left: 2px; }\n"
     "Bar#c1 { outer-margin-left: 3px; outer-margin-right: 3px; }\n"
     "Bar#c2 { width: 60px; }\n",
     [](Bar& bar, std::vector<std::shared_ptr<Bar>>&) { bar.setFlexibleChild(1); },
     {tBox{12, 0, 50, 40}, tBox{70, 0, 152, 40}, tBox{230, 0, 60, 40}}},
};

TEST(BarLayoutTest, ArrangesChildrenByDirectionSpacingMarginsAndLimits) {
    for (const tCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own toolkit scope, stylesheet and tree, so nothing carries over
        // between cases.
        ToolkitScope toolkit;
        loadStyles(c.styles);
        tTestTree tree({800, 600});
        auto bar = addBar(*tree.root, "bar", c.direction);
        std::vector<std::shared_ptr<Bar>> children;
        // Named c0, c1, ... to match the stylesheet selectors, one per expected entry.
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            children.push_back(addBar(*bar, "c" + std::to_string(i)));
        if (c.setup)
            c.setup(*bar, children);
        tree.update();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            if (c.expected[i]) {
                EXPECT_EQ(boxIn(*bar, *children[i]), *c.expected[i]) << "child " << i;
            }
        }
        // One update must be enough; a layout that asks for another pass fails here.
        EXPECT_FALSE(tree.pane.isUpdateRequested()) << "the layout settled";
    }
}

TEST(BarLayoutTest, StylesheetWidthFixesTheWidthAgainstLaterRequests) {
    ToolkitScope toolkit;
    // The margins do not change it: 609 becomes both the minimum and the maximum width.
    loadStyles("Bar#bar { width: 609px; margin-left: 19px; margin-right: 18px; }\n");
    tTestTree tree({800, 600});
    auto bar = addBar(*tree.root, "bar");
    tree.update();
    EXPECT_EQ(bar->minimumSize().x, 609);
    EXPECT_EQ(bar->maximumSize().x, 609);
    bar->setWidth(700);
    EXPECT_EQ(bar->width(), 609);
    bar->setWidth(10);
    EXPECT_EQ(bar->width(), 609);
}

TEST(BarLayoutTest, ChangingOneChildMovesItsFollowersOnTheNextPass) {
    ToolkitScope toolkit;
    // c1 has no width of its own and takes 18 here; max-width caps both children at 200.
    loadStyles("Bar#bar { width: 400px; height: 30px; spacing: 10; }\n"
               "Bar#c0, Bar#c1 { max-width: 200px; }\n");
    tTestTree tree({800, 600});
    auto bar = addBar(*tree.root, "bar", Bar::eLeftToRight);
    auto c0 = addBar(*bar, "c0");
    auto c1 = addBar(*bar, "c1");
    c0->setWidth(50);
    tree.update();
    // c1 sits at c0's width plus the spacing of 10: 50 + 10 = 60, then 130, then 200 + 10 = 210
    // once the cap applies.
    EXPECT_EQ(boxIn(*bar, *c1), (tBox{60, 0, 18, 30}));
    c0->setWidth(120);
    tree.update();
    EXPECT_EQ(boxIn(*bar, *c1), (tBox{130, 0, 18, 30}));
    c0->setWidth(500); // capped by max-width
    tree.update();
    EXPECT_EQ(boxIn(*bar, *c1), (tBox{210, 0, 18, 30}));
}

TEST(BarLayoutTest, AutomaticBreadthTakesTheWidestChildWithMargins) {
    ToolkitScope toolkit;
    loadStyles("Bar#bar { width: 300px; margin-top: 3px; margin-bottom: 2px; spacing: 4; }\n"
               "Bar#c0 { width: 40px; height: 30px; outer-margin-top: 4px; }\n"
               "Bar#c1 { width: 40px; height: 20px; }\n");
    tTestTree tree({800, 600});
    auto bar = addBar(*tree.root, "bar", Bar::eLeftToRight);
    auto c0 = addBar(*bar, "c0");
    auto c1 = addBar(*bar, "c1");
    // On a left-to-right bar the breadth is the height, computed from the shown children.
    bar->setAutoBreadth();
    tree.update();
    // The tallest child with its outer margin, 30 + 4, plus the bar's margins 3 and 2, gives 39.
    EXPECT_EQ(bar->height(), 3 + 2 + 30 + 4);
    EXPECT_EQ(bar->width(), 300) << "the length does not change";
    // c0 sits at the top margin plus its outer margin, 3 + 4 = 7; c1 at 3, after c0's 40 and
    // spacing 4, so at x 44.
    EXPECT_EQ(boxIn(*bar, *c0), (tBox{0, 7, 40, 30}));
    EXPECT_EQ(boxIn(*bar, *c1), (tBox{44, 3, 40, 20}));

    c0->setVisible(false); // only shown children count
    tree.update();
    EXPECT_EQ(bar->height(), 3 + 2 + 20);
}

TEST(BarLayoutTest, AutomaticLengthSumsTheChildrenAndIgnoresLengthRequests) {
    ToolkitScope toolkit;
    loadStyles("Bar#bar { height: 30px; margin-left: 5px; margin-right: 6px; spacing: 4; }\n"
               "Bar#c0 { width: 40px; outer-margin-left: 2px; }\n"
               "Bar#c1 { width: 20px; }\n");
    tTestTree tree({800, 600});
    auto row = addBar(*tree.root, "row", Bar::eLeftToRight);
    auto bar = addBar(*row, "bar", Bar::eLeftToRight);
    addBar(*bar, "c0");
    addBar(*bar, "c1");
    // The width becomes the sum: margins 5 + 6, c0's 40 plus its outer margin 2, spacing 4, c1's
    // 20, giving 77.
    bar->setAutoLength(true);
    tree.update();
    EXPECT_EQ(bar->width(), 5 + 6 + 40 + 2 + 4 + 20);
    bar->setWidth(500);
    EXPECT_EQ(bar->width(), 77);
}

// --- Self-checks --------------------------------------------------------------

TEST(BarLayoutTest, AutomaticBreadthAgainstAStylesheetBreadthIsReportedAndTheSheetWins) {
    ToolkitScope toolkit;
    DiagnosticLog log;
    // The third line of the sheet text is where the second rule gives the height, and that is the
    // line the message names.
    loadStyles("Bar#bar { width: 300px; }\n"
               "\n"
               "Bar#bar {\n"
               "    height: 60px;\n"
               "}\n"
               "Bar#c0 { width: 40px; height: 20px; }\n",
               "contradiction.txt");
    tTestTree tree({800, 600});
    auto bar = addBar(*tree.root, "bar", Bar::eLeftToRight);
    addBar(*bar, "c0");
    bar->setAutoBreadth();
    tree.update();
    ASSERT_EQ(log.messages().size(), 1u) << "one message per style update";
    EXPECT_EQ(log.messages()[0],
              "Layout contradiction - height of Bar bar is given at line contradiction.txt:3 of "
              "the stylesheet but also computed automatically by styleBreadthXXX!!!");
    EXPECT_EQ(bar->height(), 60) << "the stylesheet value stays in effect";

    // Marking the style out of date and updating again reports the contradiction once more.
    log.clear();
    bar->markStyleOutOfDate();
    tree.update();
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST(BarLayoutTest, AutomaticLengthAgainstAFlexibleChildAndAStylesheetLengthIsReported) {
    ToolkitScope toolkit;
    DiagnosticLog log;
    loadStyles("Bar#bar { height: 100px; width: 80px; }\n", "length.txt");
    tTestTree tree({800, 600});
    auto holder = addBar(*tree.root, "holder", Bar::eLeftToRight);
    // For a top-to-bottom bar the length is the height, so automatic length collides both with the
    // flexible child and with the sheet's height of 100.
    auto bar = addBar(*holder, "bar", Bar::eTopToBottom);
    auto c0 = addBar(*bar, "c0");
    addBar(*bar, "c1");
    bar->setFlexibleChild(0);
    bar->setAutoLength(true);
    tree.update();
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(log.messages()[0], " Layout contradiction - Bar bar has a flexible element, but is "
                                 "also computed automatically by styleLengthXXX!!!");
    EXPECT_EQ(log.messages()[1],
              "Layout contradiction - height of Bar bar is given at line length.txt:1 of the "
              "stylesheet but also computed automatically by styleLengthXXX!!!");
    // Still laid out: the sheet's height holds and the children are placed.
    EXPECT_EQ(bar->height(), 100);
    // c0 fills the bar's breadth, the 80 px width given by the sheet.
    EXPECT_EQ(c0->width(), 80);
}

TEST(BarLayoutTest, ConsistentSheetsReportNothing) {
    ToolkitScope toolkit;
    DiagnosticLog log;
    loadStyles("Bar#bar { width: 300px; }\n");
    tTestTree tree({800, 600});
    auto bar = addBar(*tree.root, "bar", Bar::eLeftToRight);
    addBar(*bar, "c0");
    // The sheet gives only the width, this bar's length, so computing the height automatically
    // contradicts nothing.
    bar->setAutoBreadth();
    tree.update();
    EXPECT_TRUE(log.messages().empty());
}

} // namespace
} // namespace Lumo::Lwl::Testing
