// Label and MultilineLabel in a pane: text changes, automatic size, lines,
// automatic height and the lines painting draws.
#include "support/WidgetTestSupport.h"

#include "lwl/Label.h"
#include "lwl/ManagerContainer.h"
#include "lwl/MultilineLabel.h"
#include "uia/font/Font.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Lumo::Lwl::Testing {
namespace {

// Makes a Label with its text and hangs it under parent with the given id, which the tests'
// Label#id rules select; the returned pointer lets a test change and inspect the label after the
// tree is laid out.
std::shared_ptr<Label> addLabel(Widget& parent, const std::string& id, const std::string& text) {
    auto label = std::make_shared<Label>();
    label->initialise(text);
    parent.addChild(label, id);
    return label;
}

// Same as addLabel for a MultilineLabel, which starts with no text.
std::shared_ptr<MultilineLabel> addMultiline(Widget& parent, const std::string& id) {
    auto label = std::make_shared<MultilineLabel>();
    label->initialise();
    parent.addChild(label, id);
    return label;
}

// The default font's line height at scale 1.
std::int32_t defaultLineHeight() {
    auto font = ManagerContainer::instance()->getFont(ManagerContainer::defaultFontDescription());
    // Without a font object the constant kLineHeightWithoutFace is returned instead, so tests that
    // build a line step from this value still get a number to compare with.
    return font ? font->lineHeight() : UIA::Font::kLineHeightWithoutFace;
}

// Keeps only each painted line's text, in paint order, so a whole paint result compares against a
// plain list of strings.
std::vector<std::string> textsOf(const std::vector<MultilineLabel::tPaintedLine>& lines) {
    std::vector<std::string> texts;
    for (const auto& line : lines)
        texts.push_back(line.text);
    return texts;
}

TEST(TextWidgetsTest, SameTextDoesNothingAndANewTextRepaintsOnlyTheLabel) {
    ToolkitScope toolkit;
    loadStyles("Bar#root { background-color: rgb(200, 200, 200); }\n"
               "Label#a { width: 120px; height: 20px; }\n"
               "Label#b { width: 80px; height: 20px; }\n");
    tTestTree tree({400, 300});
    auto a = addLabel(*tree.root, "a", "first");
    auto b = addLabel(*tree.root, "b", "second");
    tree.update();
    // The first update must leave nothing pending, or the checks below could not tell what the
    // setText calls caused.
    ASSERT_FALSE(tree.pane.isUpdateRequested());

    // Setting the text a label already has requests no update, and the following update reports no
    // damage.
    a->setText("first");
    EXPECT_FALSE(tree.pane.isUpdateRequested());
    EXPECT_TRUE(tree.update().isEmpty());

    b->setText("changed");
    EXPECT_EQ(b->text(), "changed");
    EXPECT_TRUE(tree.pane.isUpdateRequested());
    // The update's damage is exactly one rect, b's own; a, unchanged, is not repainted.
    const auto damage = rectsOf(tree.update());
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0], b->absoluteRect());
    // b follows a, which takes y 0 to 20, and gets 80 × 20 from the stylesheet; rects read left,
    // top, right, bottom.
    EXPECT_EQ(b->absoluteRect(), (GP::Rect{0, 20, 80, 40}));
}

TEST(TextWidgetsTest, AutomaticSizeTakesTheTextAndTheMarginsWithinTheMaximum) {
    ToolkitScope toolkit;
    // Placed by the stylesheet, so their bar does not stretch them.
    loadStyles("Label#a { x: 0; y: 0; margin-left: 3px; margin-right: 4px; margin-top: 1px; "
               "margin-bottom: 2px; }\n"
               "Label#b { x: 0; y: 50; max-width: 30px; }\n");
    tTestTree tree({400, 300});
    auto a = addLabel(*tree.root, "a", "Some text\nand more");
    auto b = addLabel(*tree.root, "b", "A long text that is capped");
    a->setAutoSize(true);
    b->setAutoSize(true);
    tree.update();
    auto font = ManagerContainer::instance()->getFont(ManagerContainer::defaultFontDescription());
    // Stops here when the default font has no face, since every expected size below comes from its
    // measurements.
    ASSERT_TRUE(font && font->hasFace());
    // Width is margins 3 + 4 plus the text's width; height is margins 1 + 2 plus one line height
    // for each of the text's two lines.
    EXPECT_EQ(a->width(), 3 + 4 + font->textWidth("Some text\nand more"));
    EXPECT_EQ(a->height(), 1 + 2 + 2 * font->lineHeight());
    // b's text would be wider, but max-width caps it at 30.
    EXPECT_EQ(b->width(), 30);
    EXPECT_EQ(b->height(), std::max(font->lineHeight(), 18)) << "within the minimum of 18";

    // No update runs before the checks, so setText itself recomputes the automatic size.
    a->setText("Some"); // shrinks with its text
    EXPECT_EQ(a->width(), 3 + 4 + font->textWidth("Some"));
    EXPECT_EQ(a->height(), 1 + 2 + font->lineHeight());
}

TEST(TextWidgetsTest, MultilineLabelDropsControlCharactersAndBreaksWhenAttached) {
    ToolkitScope toolkit;
    loadStyles("MultilineLabel#m { width: 200px; height: 100px; }\n");
    tTestTree tree({400, 300});
    auto label = addMultiline(*tree.root, "m");
    // The \r and \t are removed from the stored text, while \n is kept and later breaks the line.
    label->setText("one\rtwo\tthree\nfour");
    EXPECT_EQ(label->text(), "onetwothree\nfour");
    EXPECT_EQ(label->lineCount(), 0u) << "no lines before the pane's update reaches it";
    tree.update();
    ASSERT_EQ(label->lineCount(), 2u);
    // The first line keeps its \n at the end.
    EXPECT_EQ(label->line(0), "onetwothree\n");
    EXPECT_EQ(label->line(1), "four");

    label->setText("");
    tree.update();
    EXPECT_EQ(label->lineCount(), 1u) << "an empty text is one empty line";
}

TEST(TextWidgetsTest, AutomaticHeightIsOneStepPerLineAndFollowsTheWidth) {
    ToolkitScope toolkit;
    loadStyles("Bar#holder { max-width: 300px; }\n"
               "MultilineLabel#m { line-spacing: 3; }\n");
    tTestTree tree({400, 300});
    auto holder = addBar(*tree.root, "holder");
    auto label = addMultiline(*holder, "m");
    label->setAutoHeight(true);
    tree.update();
    // One step is the font's line height plus the stylesheet's line-spacing of 3.
    const std::int32_t step = defaultLineHeight() + 3;
    EXPECT_EQ(label->lineStep(1.0f), step);
    EXPECT_EQ(label->height(), step) << "an empty text has one line";

    // A text too long for one line at the holder's width, so it wraps into several lines.
    label->setText("word word word word word word word word word word word word word");
    tree.update();
    const auto lines = std::int32_t(label->lineCount());
    EXPECT_GT(lines, 1);
    // The label wraps at 300, the holder's maximum width inside the 400-wide pane, and its height
    // is exactly lines × step.
    EXPECT_EQ(label->height(), step * lines);
    EXPECT_EQ(label->wrapWidth(), 300);

    // Both the cap and the width go to 150; the narrower wrap width must give more lines and a
    // height that still equals lines × step.
    holder->setMaximumSize(150, 0); // narrower: more lines, taller
    holder->setWidth(150);
    tree.update();
    EXPECT_GT(std::int32_t(label->lineCount()), lines);
    EXPECT_EQ(label->height(), step * std::int32_t(label->lineCount()));
}

// Lines that do not all fit, in a label 40 high or one whose automatic
// height stops at 40; an automatic height that holds them all cuts none.
TEST(TextWidgetsTest, TheLastLineThatFitsEndsWithTwoStops) {
    // Each case gives the stylesheet's height rule, whether automatic height is on, and the texts
    // expected to be painted with a line step of 15.
    const struct {
        const char* height;
        bool autoHeight;
        std::vector<std::string> painted;
    } cases[] = {
        {"height: 40px", false, {"zero", "one.."}},
        {"max-height: 40px", true, {"zero", "one.."}},
        {"max-height: 60px", true, {"zero", "one", "two", "three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        ToolkitScope toolkit;
        // A line step of 15.
        const std::int32_t spacing = 15 - defaultLineHeight();
        // The spacing can be negative: a line height of 17 gives "line-spacing: -2", so the step
        // still comes to 15.
        loadStyles(std::string("MultilineLabel#m { width: 200px; ") + c.height +
                   "; line-spacing: " + std::to_string(spacing) + "; }\n");
        tTestTree tree({400, 300});
        auto label = addMultiline(*tree.root, "m");
        label->setAutoHeight(c.autoHeight);
        label->setText("zero\none\ntwo\nthree");
        tree.update();
        ASSERT_EQ(label->lineStep(1.0f), 15);
        // At a height of 40, two steps take 30 and a third would end at 45, so only "zero" and
        // "one" are painted and the last one gets "..". At max-height 60, the four steps fill
        // exactly 60 and no line is cut.
        const auto lines = label->paintedLines(1.0f);
        EXPECT_EQ(textsOf(lines), c.painted);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].band, (GP::Rect{0, 0, 200, 15}));
        EXPECT_EQ(lines[1].band, (GP::Rect{0, 15, 200, 30}));
    }
}

TEST(TextWidgetsTest, VerticalAlignmentPlacesTheLinesInTheInnerHeight) {
    ToolkitScope toolkit;
    // Both labels get the same step of 15, whatever the font's line height.
    const std::int32_t spacing = 15 - defaultLineHeight();
    loadStyles("MultilineLabel#c { width: 200px; height: 60px; margin-top: 4px; "
               "margin-bottom: 6px; vertical-alignment: center; line-spacing: " +
               std::to_string(spacing) +
               "; }\n"
               "MultilineLabel#b { width: 200px; height: 60px; vertical-alignment: bottom; "
               "horizontal-alignment: right; line-spacing: " +
               std::to_string(spacing) + "; }\n");
    tTestTree tree({400, 300});
    auto centred = addMultiline(*tree.root, "c");
    auto bottom = addMultiline(*tree.root, "b");
    centred->setText("a\nb");
    bottom->setText("a\nb");
    tree.update();
    // Inner height 50, two lines of 15: (50 - 30) / 2 = 10 below the top margin.
    const auto c = centred->paintedLines(1.0f);
    ASSERT_EQ(c.size(), 2u);
    // 14 is the top margin 4 plus the centring offset of 10; the second line starts one step
    // lower, at 29.
    EXPECT_EQ(c[0].band.top, 14);
    EXPECT_EQ(c[1].band.top, 29);
    const auto b = bottom->paintedLines(1.0f);
    ASSERT_EQ(b.size(), 2u);
    // With no margins, two lines of 15 at the bottom of 60 start at 60 - 30 = 30.
    EXPECT_EQ(b[0].band.top, 30);
    EXPECT_EQ(bottom->horizontalAlignment(), 0x1u);
    EXPECT_EQ(centred->verticalAlignment(), 0x0u);
}

TEST(TextWidgetsTest, InvalidUtf8IsTakenUpToTheFault) {
    ToolkitScope toolkit;
    loadStyles("MultilineLabel#m { width: 200px; height: 100px; }\n"
               "Label#l { width: 100px; height: 20px; foreground-color: rgb(0, 0, 0); }\n");
    tTestTree tree({400, 300});
    auto label = addMultiline(*tree.root, "m");
    auto plain = addLabel(*tree.root, "l", "ok\xC3(");
    label->setText("good\nbad\xE2\x82 rest");
    tree.update();
    ASSERT_EQ(label->lineCount(), 2u);
    EXPECT_EQ(label->line(1), "bad");
    EXPECT_EQ(plain->text(), "ok\xC3(") << "the label keeps what it was given";
}

} // namespace
} // namespace Lumo::Lwl::Testing
