/*
 * Builds the update wizard's widget tree and the pictures its stylesheet names.
 * `registerWizardPictures` generates one translucent-edged gradient PNG per entry in
 * `kWizardPictureSizes` and registers it as a `PICTURE` resource. `makeWizardTree` creates the
 * root Bar itself, then hands a shared `tBuilder` to the section helpers: title, the body's
 * firmware panel, info and buttons, and the hidden about overlay on the root. The builder counts
 * every widget it adds. The returned tree holds the root, the installed-revision value label and
 * that count.
 */
#include "WizardWidgetTree.h"

#include "artwork/WizardPictureSizes.h"
#include "lwl/Button.h"
#include "support/StyleTestSupport.h"
#include "uia/picture/Picture.h"

#include <stdexcept>
#include <string>

namespace Lumo::Bench {
namespace {

using namespace Lwl;

// A picture with soft edges (translucent outer ring) and a gradient, so
// drawing composites as real artwork does.
std::vector<unsigned char> artwork(std::int32_t width, std::int32_t height) {
    UIA::Picture picture;
    // A failed resize throws rather than yielding an empty picture.
    if (!picture.resize(width, height))
        throw std::runtime_error("bench picture");
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            // The outer ring is two pixels wide: for width 10, columns 0, 1, 8 and 9 are edge.
            const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            const std::uint32_t alpha = edge ? 0x80 : 0xFF;
            // Shade runs from 0x60 to 0xDF; at (3, 4) it is 0x67, giving the pixel 0xFF673330
            // inside the ring.
            const std::uint32_t shade = 0x60 + std::uint32_t((x + y) % 0x80);
            picture.setPixel(x, y, alpha << 24 | shade << 16 | (shade / 2) << 8 | 0x30);
        }
    // Without this flag the half-alpha ring would not be treated as translucent when composited.
    picture.setHasTransparency(true);
    return Lwl::Testing::pngOf(picture);
}

// Each helper makes the widget, attaches it under its id and counts it in `add`, then initialises
// it after it is attached.
struct tBuilder {
    int count = 0;

    template <typename T> std::shared_ptr<T> add(Widget& parent, const std::string& id) {
        auto widget = std::make_shared<T>();
        parent.addChild(widget, id);
        ++count;
        return widget;
    }
    std::shared_ptr<Bar> bar(Widget& parent, const std::string& id, std::int32_t direction,
                             const std::string& styleClass = {}) {
        auto b = add<Bar>(parent, id);
        // An empty style class is passed as nullopt, meaning no class, rather than as an empty
        // name.
        b->initialise(direction,
                      styleClass.empty() ? std::nullopt : std::optional<std::string>(styleClass));
        return b;
    }
    std::shared_ptr<Label> label(Widget& parent, const std::string& id, const std::string& text,
                                 const std::string& styleClass = {}) {
        auto l = add<Label>(parent, id);
        l->initialise(text,
                      styleClass.empty() ? std::nullopt : std::optional<std::string>(styleClass));
        return l;
    }
    std::shared_ptr<Button> button(Widget& parent, const std::string& id, const std::string& text,
                                   const std::string& styleClass = {}) {
        auto b = add<Button>(parent, id);
        b->initialise(text,
                      styleClass.empty() ? std::nullopt : std::optional<std::string>(styleClass));
        return b;
    }
};

void addFirmwarePanel(tBuilder& b, Bar& body, tWizardTree& tree) {
    auto panel = b.bar(body, "FirmwareUpdaterFirmwarePanel", Bar::eTopToBottom,
                       "FirmwareUpdaterFirmwarePanel");
    auto panelBody = b.bar(*panel, "FirmwareUpdaterFirmwarePanelBody", Bar::eLeftToRight,
                           "FirmwareUpdaterFirmwarePanelBody");
    auto revisions = b.bar(*panelBody, "FirmwareUpdaterFirmwarePanelRevisions", Bar::eTopToBottom,
                           "FirmwareUpdaterFirmwarePanelRevisions");
    // Each base name yields the value and label style classes, e.g. FirmwareUpdaterSerialNumber
    // gives FirmwareUpdaterSerialNumberValue.
    const struct {
        const char* base;
        const char* value;
        const char* label;
    } rows[] = {{"FirmwareUpdaterNewestFirmwareRevision", "0.2.7", "Newest firmware"},
                {"FirmwareUpdaterInstalledFirmwareRevision", "0.2.6", "Installed firmware"},
                {"FirmwareUpdaterSerialNumber", "VQ4-00123456", "Serial number"}};
    for (const auto& r : rows) {
        // All three rows share one id, as do their Value and Label children; the value label is
        // added before its caption.
        auto row = b.bar(*revisions, "FirmwareUpdaterFirmwarePanelRevisionsRow", Bar::eLeftToRight);
        row->setAutoBreadth();
        auto value = b.label(*row, "Value", r.value, std::string(r.base) + "Value");
        b.label(*row, "Label", r.label, std::string(r.base) + "Label");
        // Only the installed revision's value label is kept, for callers to change its text.
        if (std::string(r.base) == "FirmwareUpdaterInstalledFirmwareRevision")
            tree.installedValue = value;
    }
    auto device = b.bar(*panelBody, "FirmwareUpdaterFirmwarePanelDeviceImage", Bar::eTopToBottom,
                        "FirmwareUpdaterFirmwarePanelDeviceImage");
    device->setAttribute("product", "VQ4");
    b.label(*device, "FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "");
}

void addInfoAndButtons(tBuilder& b, Bar& body) {
    auto info = b.bar(body, "FirmwareUpdaterInfoPanel", Bar::eLeftToRight, "Panel");
    info->setAttribute("background", "info");
    auto icon = b.label(*info, "FirmwareUpdaterInfoPanelIcon", "");
    icon->setAttribute("icon", "ok");
    auto wheel = b.bar(*info, "FirmwareUpdaterSpinningProgressWheel", Bar::eLeftToRight, "Panel");
    // The wheel is built but starts hidden.
    wheel->setVisible(false);
    auto labelBar = b.bar(*info, "FirmwareUpdaterInfoPanelLabelBar", Bar::eTopToBottom);
    labelBar->setAutoBreadth();
    auto message = b.add<MultilineLabel>(*labelBar, "FirmwareUpdaterInfoPanelLabel");
    message->initialise();
    message->setAutoHeight(true);
    message->setText("A newer firmware is available for your VELTRO Q4. Click UPDATE to install "
                     "firmware 0.2.7; keep the controller connected until the update is done.");
    // Right-to-left direction with UPDATE added first.
    auto buttons = b.bar(body, "FirmwareUpdaterButtonPanel", Bar::eRightToLeft, "Panel");
    auto action = b.button(*buttons, "FirmwareUpdaterButtonAction", "UPDATE");
    action->setAttribute("hasFocus", "true");
    b.button(*buttons, "FirmwareUpdaterButtonQuit", "QUIT")->setAttribute("hasFocus", "false");
}

void addAbout(tBuilder& b, Bar& wizard) {
    auto overlay = b.button(wizard, "FirmwareUpdaterOverlay", "");
    // The overlay is fixed-position and hidden, and its panel below is disabled.
    overlay->setFixedPosition(true);
    overlay->setVisible(false);
    auto panel = b.bar(*overlay, "FirmwareUpdaterOverlayPanel", Bar::eTopToBottom, "Panel");
    panel->setEnabled(false);
    b.label(*panel, "FirmwareUpdaterAboutTitle", "VELTRO Q4 UPDATER");
    auto infos = b.bar(*panel, "FirmwareUpdaterAboutInfos", Bar::eLeftToRight, "Panel");
    b.label(*infos, "FirmwareUpdaterAboutVersion", "VQ4 Updater 1.0.0");
    b.label(*infos, "FirmwareUpdaterAboutCopyright", "(c) 2024");
    b.label(*panel, "FirmwareUpdaterAboutFirmwareRevision", "Firmware 0.2.6");
    auto contributors =
        b.bar(*panel, "FirmwareUpdaterAboutContributors", Bar::eTopToBottom, "Panel");
    for (int i = 0; i < 5; ++i)
        b.label(*contributors, "FirmwareUpdaterAboutContributorsLine",
                "Contributor line " + std::to_string(i + 1));
}

} // namespace

void registerWizardPictures() {
    // Each entry's name becomes the resource name, with the PNG made at that entry's width and
    // height.
    for (const auto& p : Artwork::kWizardPictureSizes)
        Lwl::Testing::registerResource("PICTURE", p.name, artwork(p.width, p.height));
}

tWizardTree makeWizardTree() {
    tWizardTree tree;
    tBuilder b;
    tree.root = std::make_shared<Bar>();
    tree.root->initialise(Bar::eTopToBottom, std::string("FirmwareUpdaterMainWidget"));
    // The root is created directly rather than through the builder, so the count starts at 1 to
    // include it.
    b.count = 1;
    auto title = b.bar(*tree.root, "FirmwareUpdaterTitlePanel", Bar::eRightToLeft,
                       "FirmwareUpdaterTitlePanel");
    auto headline = b.label(*title, "FirmwareUpdaterTitlePanelHeadline", "VELTRO Q4 UPDATER");
    b.button(*headline, "FirmwareUpdaterTitlePanelAbout", "About",
             "FirmwareUpdaterTitlePanelAbout");
    auto body = b.bar(*tree.root, "FirmwareUpdaterBodyPanel", Bar::eTopToBottom,
                      "FirmwareUpdaterBodyPanel");
    addFirmwarePanel(b, *body, tree);
    addInfoAndButtons(b, *body);
    // The overlay hangs from the root after the body, not inside it.
    addAbout(b, *tree.root);
    tree.widgetCount = b.count;
    return tree;
}

} // namespace Lumo::Bench
