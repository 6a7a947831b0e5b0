// The wizard's stylesheet applied to the wizard's own widget tree, read from
// the built-in resources and from a skin folder: every widget gets the
// values its rules state, with fonts and pictures made through the manager.
#include "artwork/WizardPictureSizes.h"
#include "lwl/LazyPicture.h"
#include "lwl/ManagerContainer.h"
#include "lwl/Pane.h"
#include "lwl/style/ResolvedStyle.h"
#include "lwl/style/StyleValue.h"
#include "support/StyleTestSupport.h"
#include "support/WidgetTestSupport.h"
#include "support/WithStates.h"
#include "support/WizardTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

using namespace Lumo;
using namespace Lumo::Lwl;
using namespace Lumo::Lwl::Testing;

namespace {

// Pairs an artwork file name with the one colour its test picture is filled with. pictureBytes
// looks names up here, so each name in Artwork::kWizardPictureSizes needs a row, or SetUp throws.
struct tPictureColour {
    const char* name;
    std::uint32_t colour;
};

// Pictures of the sizes the wizard's artwork has; each a colour of its own.
const tPictureColour kPictureColours[] = {
    {"Bg_Header_FU.png", 0xFF101010},
    {"Logo_Lumo.png", 0xFF202020},
    {"Bg_Inner_FU.png", 0xFF303030},
    {"Bg_Status.png", 0xFF404040},
    {"Icon_Big_Status.png", 0x80505050},
    {"Busywheel.png", 0x80606060},
    {"button_forward_FU.png", 0xFF0000AA},
    {"button_forward_focus_FU.png", 0xFF00AA00},
    {"Bg_Content.png", 0xFF707070},
    {"Text_Display.png", 0xFF808080},
    {"device.png", 0xFF909090},
    {"Bg_Overlay_FU.png", 0xFFA0A0A0},
    {"Bg_Question_FU.png", 0xFFB0B0B0},
};

// The picture of the artwork's size in its colour, as PNG bytes.
std::vector<unsigned char> pictureBytes(const Artwork::tPictureSize& size) {
    // The first row whose name equals size.name gives the colour, while width and height come from
    // the artwork table. A picture therefore has the artwork's size, and its colour shows which
    // file a style chose: button_forward_focus_FU.png reads back as 0xFF00AA00 at pixel (0,0), and
    // button_forward_FU.png reads back as 0xFF0000AA.
    for (const tPictureColour& p : kPictureColours)
        if (std::string(p.name) == size.name)
            return pngBytes(size.width, size.height, p.colour);
    // A picture size with no row here makes SetUp throw, instead of writing a picture in some
    // default colour.
    throw std::runtime_error(std::string("no colour for ") + size.name);
}

// The two places the manager reads the stylesheet, fonts and pictures from.
// INSTANTIATE_TEST_SUITE_P runs every TEST_P once with each value.
enum class eSource { eBuiltin, eSkinFolder };

// SetUp builds the resources for the chosen source, then the toolkit, the wizard and a pane that
// styles it. The helpers find widgets by "#id" or ".class" and ask the manager's default
// stylesheet for their resolved property values.
class WizardStyleTest : public ::testing::TestWithParam<eSource> {
protected:
    // The resources are put in place first: either the built-in pictures are registered or the
    // skin folder is written. Only then is the ToolkitScope made, and the manager is queried after
    // that.
    void SetUp() override {
        // In skin mode the pictures are written to disk by makeSkin. Otherwise each artwork
        // picture is registered under the "PICTURE" type by its file name.
        if (GetParam() == eSource::eSkinFolder)
            makeSkin();
        else
            for (const auto& p : Artwork::kWizardPictureSizes)
                registerResource("PICTURE", p.name, pictureBytes(p));
        // The built-in source gets an empty path. The skin source gets the "skin" subfolder of the
        // temp folder, the same root under which makeSkin writes stylesheets/, fonts/ and
        // pictures/.
        toolkit = std::make_unique<ToolkitScope>(
            GetParam() == eSource::eSkinFolder ? skin.path() / "skin" : std::filesystem::path());
        // The manager is the shared instance and is not owned by the fixture. Its stylesheet name
        // is set before the mode check and before any widget is styled.
        manager = ManagerContainer::instance();
        manager->setStylesheetName("FirmwareUpdaterStyles.txt");
        // A fatal failure here stops SetUp, so the test body does not run. A skin-folder test
        // therefore cannot pass while the manager reads built-in resources.
        ASSERT_EQ(manager->resourceMode(), GetParam() == eSource::eSkinFolder
                                               ? ManagerContainer::eSkinFolder
                                               : ManagerContainer::eBuiltin);
        // The wizard as the program makes it, in a pane of its size, styled
        // once by the pane's update pass.
        wizard = WizardTesting::makeWizard();
        // The pane is 627 by 335 and gets the wizard as its root under the id
        // "FirmwareUpdaterMainWidget". Its single update() is the styling pass that every later
        // lookup depends on.
        pane = std::make_unique<Pane>();
        pane->setSize({627, 335});
        pane->setRootWidget(wizard, "FirmwareUpdaterMainWidget");
        pane->update();
        // The tree is collected as raw pointers. They are valid only while the wizard lives, which
        // is why TearDown clears them first.
        widgets = widgetsOf(*wizard);
    }

    // Every test must leave the diagnostic log empty. gtest streams the message only when the
    // expectation fails, so front() is read only on a log that has entries.
    void TearDown() override {
        EXPECT_TRUE(log.messages().empty()) << log.messages().front();
        // The fixture is torn down in the reverse order of creation: the raw widget pointers, then
        // the pane, then the wizard, and the toolkit last. The temp folder and the log are members
        // declared earlier, so they are destroyed after all of these.
        widgets.clear();
        pane.reset();
        wizard.reset();
        toolkit.reset();
    }

    // Lays out a complete skin. The stylesheet is copied from the built wizard stylesheet, and a
    // font from LUMO_FONT_DIR is stored under the name raldo.ttf, which is the name every font row
    // expects.
    void makeSkin() {
        skin.write("skin/stylesheets/FirmwareUpdaterStyles.txt", readBytes(LUMO_WIZARD_STYLESHEET));
        skin.write("skin/fonts/raldo.ttf",
                   readBytes(std::string(LUMO_FONT_DIR) + "/OpenSans-Semibold.ttf"));
        for (const auto& p : Artwork::kWizardPictureSizes)
            skin.write(std::string("skin/pictures/") + p.name, pictureBytes(p));
    }

    // "#id" or ".class": the first widget of the tree with it.
    Widget& widget(const std::string& key) {
        // Scans the tree in collection order. The first character of the key picks whether the
        // widget's id or its style class is compared with the rest of the key. For example,
        // ".FirmwareUpdaterSerialNumberValue" compares the class with
        // "FirmwareUpdaterSerialNumberValue". Only the first match is returned.
        for (Widget* w : widgets)
            if ((key[0] == '#' ? w->id() : w->styleClass()).str() == key.substr(1))
                return *w;
        // A key that matches no widget fails the test with that key named, rather than handing
        // back some other widget.
        throw std::runtime_error("no widget " + key);
    }

    // The property as the stylesheet resolves it for the widget's current id, class and
    // attributes. It is null when no rule gives the property, which is what tNotGiven rows check.
    const StyleParser::tPropertyValue* value(const std::string& key, const char* property) {
        return manager->defaultStyleSheet().getProperty(widget(key), InternedName(property));
    }

    // The picture property is turned into a lazy picture and loaded at scale 1.0. The result is
    // null when the property is missing or the conversion yields nothing, so callers can ASSERT on
    // it.
    std::shared_ptr<UIA::Picture> picture(const std::string& key) {
        auto lazy = StyleValue::toPicture(value(key, "picture"));
        return lazy && *lazy ? (*lazy)->get(1.0f) : nullptr;
    }

    DiagnosticLog log;
    TempFolder skin;
    // Held by pointer so that TearDown can end the toolkit after the pane and wizard, rather than
    // in member order.
    std::unique_ptr<ToolkitScope> toolkit;
    ManagerContainer* manager = nullptr;
    std::shared_ptr<UpdateWizardMainWidget> wizard;
    std::unique_ptr<Pane> pane;
    // Raw pointers into the wizard's tree, filled once after styling and used by widget() for
    // every lookup.
    std::vector<Widget*> widgets;
};

// Each expected kind wraps its raw number in a type of its own, so std::visit picks the converter
// by type. tNotGiven asks that no rule give the property at all.
struct tInt {
    std::int32_t value;
};
struct tColor {
    std::uint32_t value;
};
struct tAlign {
    std::uint32_t value;
};
struct tFont {
    std::int32_t size;
};
struct tPicture {
    std::int32_t width, height, frames, top, bottom, left, right, flags;
};
struct tNotGiven {};
using tExpected = std::variant<tInt, bool, tColor, tAlign, tFont, tPicture, tNotGiven>;

// One check: the widget key in widget()'s "#id"/".class" form, the property name, and the expected
// value.
struct tRow {
    const char* widget;
    const char* property;
    tExpected expected;
};

// These values are shared by several rows. kLeft, kCenter and kTop are compared with what the
// alignment converters return.
constexpr std::uint32_t kButtonFont = 0xE6102331, kLabelColour = 0xE60A141A,
                        kBackground = 0xFFF2F2F2, kBlack = 0xFF000000;
constexpr std::uint32_t kLeft = 0x1000, kCenter = 0, kTop = 0x100;

// What the wizard's rules state for each widget (no attributes, no states).
const tRow kRows[] = {
    {"#FirmwareUpdaterMainWidget", "background-color", tColor{kBackground}},
    {"#FirmwareUpdaterMainWidget", "width", tInt{628}},
    {"#FirmwareUpdaterMainWidget", "height", tInt{336}},
    {"#FirmwareUpdaterTitlePanel", "picture", tPicture{609, 38, 1, 0, 0, 0, 0, 0}},
    {"#FirmwareUpdaterTitlePanel", "outer-margin", tInt{9}},
    {"#FirmwareUpdaterTitlePanel", "background-color", tNotGiven{}},
    {"#FirmwareUpdaterTitlePanelAbout", "picture", tPicture{29, 21, 1, 0, 0, 0, 0, 0}},
    {"#FirmwareUpdaterTitlePanelAbout", "x", tInt{570}},
    {"#FirmwareUpdaterTitlePanelAbout", "y", tInt{9}},
    {"#FirmwareUpdaterTitlePanelHeadline", "width", tInt{609}},
    {"#FirmwareUpdaterTitlePanelHeadline", "horizontal-alignment", tAlign{kCenter}},
    {"#FirmwareUpdaterTitlePanelHeadline", "vertical-alignment", tAlign{kCenter}},
    {"#FirmwareUpdaterTitlePanelHeadline", "font", tFont{13}},
    {"#FirmwareUpdaterTitlePanelHeadline", "foreground-color", tColor{kButtonFont}},
    {"#FirmwareUpdaterBodyPanel", "background-color", tColor{kBackground}},
    {"#FirmwareUpdaterBodyPanel", "height", tInt{270}},
    {"#FirmwareUpdaterBodyPanel", "width", tInt{609}},
    {"#FirmwareUpdaterBodyPanel", "outer-margin-left", tInt{9}},
    {"#FirmwareUpdaterBodyPanel", "outer-margin-right", tInt{9}},
    {"#FirmwareUpdaterBodyPanel", "outer-margin-bottom", tInt{9}},
    {"#FirmwareUpdaterBodyPanel", "picture", tPicture{100, 100, 1, 5, 5, 5, 5, 3}},
    {"#FirmwareUpdaterBodyPanel", "margin-left", tInt{19}},
    {"#FirmwareUpdaterBodyPanel", "margin-right", tInt{18}},
    {"#FirmwareUpdaterBodyPanel", "margin-top", tInt{19}},
    {"#FirmwareUpdaterBodyPanel", "picture-includes-margin", true},
    {"#FirmwareUpdaterBodyPanel", "spacing", tInt{18}},
    {"#FirmwareUpdaterInfoPanel", "picture", tPicture{100, 153, 3, 6, 6, 6, 6, 3}},
    {"#FirmwareUpdaterInfoPanel", "width", tInt{570}},
    {"#FirmwareUpdaterInfoPanel", "height", tInt{71}},
    {"#FirmwareUpdaterInfoPanel", "margin-left", tInt{12}},
    {"#FirmwareUpdaterInfoPanel", "spacing", tInt{10}},
    {"#FirmwareUpdaterInfoPanel", "font", tFont{12}},
    {"#FirmwareUpdaterInfoPanel", "animation-index", tNotGiven{}},
    {"#FirmwareUpdaterInfoPanelIcon", "picture", tPicture{23, 46, 2, 0, 0, 0, 0, 0}},
    {"#FirmwareUpdaterInfoPanelIcon", "outer-margin-top", tInt{23}},
    {"#FirmwareUpdaterSpinningProgressWheel", "picture", tPicture{22, 264, 12, 0, 0, 0, 0, 0}},
    {"#FirmwareUpdaterSpinningProgressWheel", "outer-margin-top", tInt{21}},
    {"#FirmwareUpdaterSpinningProgressWheel", "outer-margin-right", tInt{1}},
    {"#FirmwareUpdaterInfoPanelLabelBar", "background-color", tColor{0}},
    {"#FirmwareUpdaterInfoPanelLabelBar", "width", tInt{525}},
    {"#FirmwareUpdaterInfoPanelLabel", "width", tInt{520}},
    {"#FirmwareUpdaterInfoPanelLabel", "font", tFont{12}},
    {"#FirmwareUpdaterInfoPanelLabel", "foreground-color", tColor{kButtonFont}},
    {"#FirmwareUpdaterInfoPanelLabel", "vertical-alignment", tAlign{kCenter}},
    {"#FirmwareUpdaterInfoPanelLabel", "margin-top", tInt{1}},
    {"#FirmwareUpdaterButtonPanel", "width", tInt{571}},
    {"#FirmwareUpdaterButtonPanel", "height", tInt{33}},
    {"#FirmwareUpdaterButtonPanel", "outer-margin-top", tInt{6}},
    {"#FirmwareUpdaterButtonPanel", "spacing", tInt{7}},
    {"#FirmwareUpdaterButtonAction", "picture", tPicture{105, 231, 7, 0, 0, 0, 0, 0}},
    {"#FirmwareUpdaterButtonAction", "margin-left", tInt{-1}},
    {"#FirmwareUpdaterButtonAction", "font", tFont{13}},
    {"#FirmwareUpdaterButtonQuit", "picture", tPicture{105, 231, 7, 0, 0, 0, 0, 0}},
    {"#FirmwareUpdaterButtonQuit", "margin-top", tInt{1}},
    {"#FirmwareUpdaterButtonQuit", "picture-includes-margin", true},
    {"#FirmwareUpdaterButtonQuit", "horizontal-alignment", tAlign{kCenter}},
    {"#FirmwareUpdaterButtonQuit", "foreground-color", tColor{kButtonFont}},
    {"#FirmwareUpdaterFirmwarePanel", "picture", tPicture{100, 100, 1, 6, 6, 6, 6, 3}},
    {"#FirmwareUpdaterFirmwarePanel", "spacing", tInt{9}},
    {"#FirmwareUpdaterFirmwarePanel", "width", tInt{571}},
    {"#FirmwareUpdaterFirmwarePanel", "height", tInt{92}},
    {"#FirmwareUpdaterFirmwarePanelBody", "height", tInt{92}},
    {"#FirmwareUpdaterFirmwarePanelBody", "picture", tNotGiven{}},
    {"#FirmwareUpdaterFirmwarePanelRevisions", "background-color", tColor{0}},
    {"#FirmwareUpdaterFirmwarePanelRevisions", "width", tInt{421}},
    {"#FirmwareUpdaterFirmwarePanelRevisions", "margin", tInt{10}},
    {"#FirmwareUpdaterFirmwarePanelRevisionsRow", "outer-margin-left", tInt{0}},
    {"#FirmwareUpdaterFirmwarePanelRevisionsRow", "spacing", tInt{9}},
    {".FirmwareUpdaterNewestFirmwareRevisionValue", "picture", tPicture{100, 72, 4, 0, 0, 0, 0, 0}},
    {".FirmwareUpdaterNewestFirmwareRevisionValue", "animation-index", tNotGiven{}},
    {".FirmwareUpdaterNewestFirmwareRevisionValue", "font", tFont{12}},
    {".FirmwareUpdaterNewestFirmwareRevisionLabel", "foreground-color", tColor{kLabelColour}},
    {".FirmwareUpdaterNewestFirmwareRevisionLabel", "width", tInt{128}},
    {".FirmwareUpdaterInstalledFirmwareRevisionValue", "animation-index", tInt{0}},
    {".FirmwareUpdaterInstalledFirmwareRevisionValue", "picture-includes-margin", true},
    {".FirmwareUpdaterInstalledFirmwareRevisionLabel", "width", tInt{128}},
    {".FirmwareUpdaterSerialNumberValue", "picture", tPicture{100, 72, 4, 0, 0, 2, 2, 2}},
    {".FirmwareUpdaterSerialNumberValue", "width", tInt{200}},
    {".FirmwareUpdaterSerialNumberLabel", "margin-top", tInt{1}},
    {"#FirmwareUpdaterFirmwarePanelDeviceImage", "picture", tPicture{92, 72, 1, 0, 0, 0, 0, 0}},
    {"#FirmwareUpdaterFirmwarePanelDeviceImage", "width", tInt{95}},
    {"#FirmwareUpdaterFirmwarePanelDeviceImage", "outer-margin-top", tInt{10}},
    {"#FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "background-color", tColor{0xD9FFFFFF}},
    {"#FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "height", tInt{72}},
    {"#FirmwareUpdaterOverlay", "background-color", tColor{0x80000000}},
    {"#FirmwareUpdaterOverlayPanel", "picture", tPicture{452, 277, 1, 0, 0, 0, 0, 0}},
    {"#FirmwareUpdaterOverlayPanel", "vertical-alignment", tAlign{kTop}},
    {"#FirmwareUpdaterOverlayPanel", "margin-left", tInt{13}},
    {"#FirmwareUpdaterOverlayPanel", "outer-margin-left", tInt{16}},
    {"#FirmwareUpdaterOverlayPanel", "outer-margin-top", tInt{10}},
    {"#FirmwareUpdaterAboutTitle", "font", tFont{16}},
    {"#FirmwareUpdaterAboutTitle", "horizontal-alignment", tAlign{kLeft}},
    {"#FirmwareUpdaterAboutTitle", "foreground-color", tColor{kBlack}},
    {"#FirmwareUpdaterAboutTitle", "width", tInt{340}},
    {"#FirmwareUpdaterAboutTitle", "height", tInt{22}},
    {"#FirmwareUpdaterAboutInfos", "background-color", tColor{0}},
    {"#FirmwareUpdaterAboutInfos", "outer-margin-top", tInt{13}},
    {"#FirmwareUpdaterAboutCopyright", "font", tFont{11}},
    {"#FirmwareUpdaterAboutCopyright", "outer-margin-left", tInt{26}},
    {"#FirmwareUpdaterAboutCopyright", "width", tInt{48}},
    {"#FirmwareUpdaterAboutVersion", "width", tInt{200}},
    {"#FirmwareUpdaterAboutFirmwareRevision", "width", tInt{160}},
    {"#FirmwareUpdaterAboutFirmwareRevision", "outer-margin-top", tInt{-2}},
    {"#FirmwareUpdaterAboutContributors", "outer-margin-top", tInt{15}},
    {"#FirmwareUpdaterAboutContributors", "height", tInt{100}},
    {"#FirmwareUpdaterAboutContributors", "width", tInt{410}},
    {"#FirmwareUpdaterAboutContributorsLine", "height", tInt{16}},
    {"#FirmwareUpdaterAboutContributorsLine", "horizontal-alignment", tAlign{kLeft}},
    {"#FirmwareUpdaterQuestionOverlay", "background-color", tColor{0x80000000}},
    {"#FirmwareUpdaterQuestionPanel", "picture", tPicture{100, 200, 2, 6, 6, 6, 6, 3}},
    {"#FirmwareUpdaterQuestionPanel", "width", tInt{452}},
    {"#FirmwareUpdaterQuestionText", "font", tFont{12}},
    {"#FirmwareUpdaterQuestionText", "width", tInt{412}},
    {"#FirmwareUpdaterQuestionButtons", "width", tInt{412}},
};

// Every row is checked against the one styling pass from SetUp. SCOPED_TRACE adds the widget key
// and property to any failure inside the visitor.
TEST_P(WizardStyleTest, EveryWidgetGetsTheValuesItsRulesState) {
    for (const tRow& row : kRows) {
        SCOPED_TRACE(std::string(row.widget) + " " + row.property);
        const auto* v = value(row.widget, row.property);
        std::visit(
            [&](const auto& expected) {
                using T = std::decay_t<decltype(expected)>;
                // No value at all must come back, not a default value.
                if constexpr (std::is_same_v<T, tNotGiven>) {
                    EXPECT_EQ(v, nullptr);
                } else if constexpr (std::is_same_v<T, tInt>) {
                    EXPECT_EQ(StyleValue::toInt(v), expected.value);
                } else if constexpr (std::is_same_v<T, bool>) {
                    EXPECT_EQ(StyleValue::toBool(v), expected);
                } else if constexpr (std::is_same_v<T, tColor>) {
                    EXPECT_EQ(StyleValue::toColor(v), expected.value);
                } else if constexpr (std::is_same_v<T, tAlign>) {
                    // Alignment rows do not say which axis they are for, so the property name
                    // decides. Any name other than "vertical-alignment" uses the horizontal
                    // converter.
                    const bool vertical = std::string(row.property) == "vertical-alignment";
                    EXPECT_EQ(vertical ? StyleValue::toVerticalAlignment(v)
                                       : StyleValue::toHorizontalAlignment(v),
                              expected.value);
                } else if constexpr (std::is_same_v<T, tFont>) {
                    // The manager makes the font. An ASSERT inside the lambda returns only from
                    // the lambda, so a missing font fails this row and the loop goes on with the
                    // next one.
                    auto font = StyleValue::toFont(v, manager);
                    ASSERT_TRUE(font && *font);
                    EXPECT_EQ((*font)->name(), "raldo.ttf");
                    EXPECT_EQ((*font)->pixelSize(), expected.size);
                    EXPECT_TRUE((*font)->hasFace());
                } else if constexpr (std::is_same_v<T, tPicture>) {
                    // The picture is read again through picture(), by the same key. For a class
                    // key this is the first widget with that class. Size, frame count, the four
                    // margins and the flags are compared, for example 22 by 264 with 12 frames for
                    // the spinning wheel.
                    auto p = picture(row.widget);
                    ASSERT_TRUE(p);
                    EXPECT_EQ(p->width(), expected.width);
                    EXPECT_EQ(p->height(), expected.height);
                    EXPECT_EQ(p->frameCount(), expected.frames);
                    EXPECT_EQ(p->topMargin(), expected.top);
                    EXPECT_EQ(p->bottomMargin(), expected.bottom);
                    EXPECT_EQ(p->leftMargin(), expected.left);
                    EXPECT_EQ(p->rightMargin(), expected.right);
                    EXPECT_EQ(p->marginFlags(), expected.flags);
                }
            },
            row.expected);
    }
}

// Attributes stay set, so each case replaces the earlier value of the same attribute on the same
// widget. toInt is compared as an optional: a nullopt row, such as background=warning or step=S12,
// requires that no rule gives animation-index for that value.
TEST_P(WizardStyleTest, AttributeRulesChooseTheFrame) {
    struct Case {
        const char* widget;
        const char* attribute;
        const char* value;
        std::optional<std::int32_t> index;
    };
    const Case cases[] = {
        {"#FirmwareUpdaterInfoPanel", "background", "error", 0},
        {"#FirmwareUpdaterInfoPanel", "background", "ok", 1},
        {"#FirmwareUpdaterInfoPanel", "background", "info", 2},
        {"#FirmwareUpdaterInfoPanel", "background", "warning", std::nullopt},
        {"#FirmwareUpdaterInfoPanelIcon", "icon", "ok", 0},
        {"#FirmwareUpdaterInfoPanelIcon", "icon", "error", 1},
        {".FirmwareUpdaterInstalledFirmwareRevisionValue", "state", "neutral", 0},
        {".FirmwareUpdaterInstalledFirmwareRevisionValue", "state", "success", 1},
        {".FirmwareUpdaterInstalledFirmwareRevisionValue", "state", "fail", 2},
        {".FirmwareUpdaterSerialNumberValue", "state", "fail", 0},
        {"#FirmwareUpdaterSpinningProgressWheel", "step", "S3", 3},
        {"#FirmwareUpdaterSpinningProgressWheel", "step", "S11", 11},
        {"#FirmwareUpdaterSpinningProgressWheel", "step", "S12", std::nullopt},
        {"#FirmwareUpdaterQuestionPanel", "kind", "question", 0},
        {"#FirmwareUpdaterQuestionPanel", "kind", "notice", 1},
    };
    for (const Case& c : cases) {
        widget(c.widget).setAttribute(c.attribute, c.value);
        EXPECT_EQ(StyleValue::toInt(value(c.widget, "animation-index")), c.index)
            << c.widget << " " << c.attribute << "=" << c.value;
    }
    // With titleLength=large, the title's font rule gives 14 pixels instead of the 16 that kRows
    // checks without the attribute.
    Widget& title = widget("#FirmwareUpdaterAboutTitle");
    title.setAttribute("titleLength", "large");
    EXPECT_EQ(
        (*StyleValue::toFont(value("#FirmwareUpdaterAboutTitle", "font"), manager))->pixelSize(),
        14);
}

// The buttons' state rules, read from the resolved record as painting does.
TEST_P(WizardStyleTest, ButtonStatesChooseFrameAndTextColour) {
    using S = StyleNames;
    // Each state is one bit at its StyleNames position, and a case ORs them together. States 0
    // means no state at all, not even enabled.
    const std::uint32_t enabled = 1u << S::eEnabled, selected = 1u << S::eSelected,
                        down = 1u << S::eDown, over = 1u << S::eOver, focus = 1u << S::eFocus;
    constexpr std::uint32_t kOver = 0xFF46647A, kDisabled = 0xFFB6C3CB;
    struct Case {
        std::uint32_t states;
        std::int32_t frame;
        std::uint32_t colour;
    };
    // The cases show which rule wins when several match. enabled|over|down keeps the down frame 2
    // but uses the over colour. Both enabled|focus and focus alone give the same frame 6 and
    // colour as no states.
    const Case cases[] = {
        {enabled, 0, kButtonFont},
        {enabled | selected, 1, kButtonFont},
        {enabled | down, 2, kButtonFont},
        {enabled | over | down, 2, kOver}, // ":down" comes before ":over"
        {enabled | selected | down, 3, kButtonFont},
        {enabled | over, 4, kOver},
        {enabled | selected | over, 5, kOver},
        {0, 6, kDisabled},
        {enabled | focus, 6, kDisabled},
        {focus, 6, kDisabled},
    };
    // The same table must hold for the action, quit and question-no buttons.
    for (const char* id : {"#FirmwareUpdaterButtonAction", "#FirmwareUpdaterButtonQuit",
                           "#FirmwareUpdaterQuestionNo"}) {
        // The button's own place, type, class and attributes in the states
        // of each case.
        Widget& real = widget(id);
        // States are changed on the wrapper, never on the real widget. The record is fetched once
        // for the wrapper and refreshed before the cases.
        WithStates button(real);
        ResolvedStyle& record = manager->resolvedStyle(button);
        record.refresh(button);
        for (const Case& c : cases) {
            button.setStates(c.states);
            // A missing frame reads as 0 through value_or(0), so {enabled, 0} holds both when a
            // rule gives frame 0 and when no rule gives a frame.
            EXPECT_EQ(record.intValue(ResolvedStyle::eAnimationIndex, c.states).value_or(0),
                      c.frame)
                << id << " states " << c.states;
            // The frame is looked up by the states passed in. The colour is read through the
            // wrapper, whose states setStates has just changed.
            EXPECT_EQ(record.color(button, ResolvedStyle::eForegroundColor, 0), c.colour)
                << id << " states " << c.states;
        }
        // The focus picture while "hasFocus" is "true", the normal one otherwise.
        for (const auto& [hasFocus, colour] :
             {std::pair{"true", 0xFF00AA00u}, std::pair{"false", 0xFF0000AAu}}) {
            // The attribute is set on the real widget, and the record is refreshed so that the
            // resolved picture follows it. The last pair leaves each button with hasFocus "false".
            real.setAttribute("hasFocus", hasFocus);
            record.refresh(button);
            auto lazy = record.pictureValue(ResolvedStyle::ePicture, enabled);
            ASSERT_TRUE(lazy && *lazy);
            // The first pixel tells which file was chosen, by the colours in kPictureColours.
            EXPECT_EQ((*lazy)->get(1.0f)->pixel(0, 0), colour) << id << " hasFocus=" << hasFocus;
        }
    }
}

// Equal shared_ptrs mean the manager hands out one picture object. Newest and installed name the
// same file with the same properties. The serial value uses the same 100 by 72, 4-frame picture
// but with left and right margins of 2, so it gets another object.
TEST_P(WizardStyleTest, StylesThatNameTheSamePictureShareIt) {
    auto newest = picture(".FirmwareUpdaterNewestFirmwareRevisionValue");
    auto installed = picture(".FirmwareUpdaterInstalledFirmwareRevisionValue");
    auto serial = picture(".FirmwareUpdaterSerialNumberValue");
    EXPECT_EQ(newest, installed) << "same name, same properties";
    EXPECT_NE(newest, serial) << "same name, other fixed borders";
    // Asking again for a picture already made must not add an entry to the manager's picture
    // cache.
    const std::size_t cached = manager->pictureCacheSize();
    picture(".FirmwareUpdaterNewestFirmwareRevisionValue");
    EXPECT_EQ(manager->pictureCacheSize(), cached);
}

// The name lambda gives the test names the suffixes Builtin and SkinFolder, so a failure shows
// which source it came from.
INSTANTIATE_TEST_SUITE_P(Sources, WizardStyleTest,
                         ::testing::Values(eSource::eBuiltin, eSource::eSkinFolder),
                         [](const auto& info) {
                             return info.param == eSource::eBuiltin ? "Builtin" : "SkinFolder";
                         });

} // namespace
