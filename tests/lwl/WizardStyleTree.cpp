/*
 * Builds a fixed StyleTestWidget tree for stylesheet matching. makeWizardStyleTree creates the
 * root Bar, then the helpers attach the title row, the body panel with its firmware section and
 * its info and button rows, and finally the overlay. Each helper takes the parent it grows by
 * reference and adds children through add. bar wraps add for Bar nodes that also need an
 * orientation. The order of calls sets sibling order under each parent, and the overlay's subtree
 * is finished before its enabled state is cleared.
 */
#include "WizardStyleTree.h"

namespace Lumo::Lwl::Testing {
namespace {

// Returns the child by reference so callers can keep growing it; an empty styleClass gives the
// node no class.
StyleTestWidget& bar(StyleTestWidget& parent, const std::string& id, const std::string& styleClass,
                     bool horizontal) {
    StyleTestWidget& child = parent.add("Bar", id, styleClass);
    child.setHorizontal(horizontal);
    return child;
}

void addTitle(StyleTestWidget& wizard) {
    StyleTestWidget& title =
        bar(wizard, "FirmwareUpdaterTitlePanel", "FirmwareUpdaterTitlePanel", true);
    StyleTestWidget& headline = title.add("Label", "FirmwareUpdaterTitlePanelHeadline");
    headline.add("Button", "FirmwareUpdaterTitlePanelAbout", "FirmwareUpdaterTitlePanelAbout");
}

void addFirmwarePanel(StyleTestWidget& body) {
    StyleTestWidget& panel =
        bar(body, "FirmwareUpdaterFirmwarePanel", "FirmwareUpdaterFirmwarePanel", false);
    StyleTestWidget& panelBody =
        bar(panel, "FirmwareUpdaterFirmwarePanelBody", "FirmwareUpdaterFirmwarePanelBody", true);
    StyleTestWidget& revisions = bar(panelBody, "FirmwareUpdaterFirmwarePanelRevisions",
                                     "FirmwareUpdaterFirmwarePanelRevisions", false);
    // The three rows share one id and carry no class; their labels' classes come from base, so
    // "Newest" gives FirmwareUpdaterNewestFirmwareRevisionValue, while SerialNumber drops the
    // suffix and gives FirmwareUpdaterSerialNumberValue.
    for (const char* row : {"Newest", "Installed", "SerialNumber"}) {
        const std::string base = std::string("FirmwareUpdater") + row +
                                 (std::string(row) == "SerialNumber" ? "" : "FirmwareRevision");
        StyleTestWidget& r = bar(revisions, "FirmwareUpdaterFirmwarePanelRevisionsRow", "", true);
        r.add("Label", "Value", base + "Value");
        r.add("Label", "Label", base + "Label");
    }
    StyleTestWidget& device = bar(panelBody, "FirmwareUpdaterFirmwarePanelDeviceImage",
                                  "FirmwareUpdaterFirmwarePanelDeviceImage", false);
    // Set while the tree is built, so attribute selectors on this node see the value from the
    // first match.
    device.setAttribute("product", "VQ4");
    device.add("Label", "FirmwareUpdaterFirmwarePanelDeviceImageOverlay");
}

void addInfoAndButtons(StyleTestWidget& body) {
    StyleTestWidget& info = bar(body, "FirmwareUpdaterInfoPanel", "Panel", true);
    info.add("Label", "FirmwareUpdaterInfoPanelIcon");
    bar(info, "FirmwareUpdaterSpinningProgressWheel", "Panel", true);
    StyleTestWidget& labelBar = bar(info, "FirmwareUpdaterInfoPanelLabelBar", "", false);
    labelBar.add("MultilineLabel", "FirmwareUpdaterInfoPanelLabel");
    StyleTestWidget& buttons = bar(body, "FirmwareUpdaterButtonPanel", "Panel", true);
    buttons.add("Button", "FirmwareUpdaterButtonAction");
    buttons.add("Button", "FirmwareUpdaterButtonQuit");
}

// Everything inside the overlay is disabled.
void addAbout(StyleTestWidget& wizard) {
    // The disabling below starts from panel, one level down, so it does not reach this overlay
    // node.
    StyleTestWidget& overlay = wizard.add("Button", "FirmwareUpdaterOverlay");
    StyleTestWidget& panel = bar(overlay, "FirmwareUpdaterOverlayPanel", "Panel", false);
    panel.add("Label", "FirmwareUpdaterAboutTitle");
    StyleTestWidget& infos = bar(panel, "FirmwareUpdaterAboutInfos", "Panel", true);
    infos.add("Label", "FirmwareUpdaterAboutVersion");
    infos.add("Label", "FirmwareUpdaterAboutCopyright");
    panel.add("Label", "FirmwareUpdaterAboutFirmwareRevision");
    StyleTestWidget& contributors = bar(panel, "FirmwareUpdaterAboutContributors", "Panel", false);
    // Five siblings share one id, so a rule for that id applies to each of them.
    for (int line = 0; line < 5; ++line)
        contributors.add("Label", "FirmwareUpdaterAboutContributorsLine");
    // The states are cleared only after the subtree is complete, so every node added above is
    // reached; a node added after this loop would stay enabled.
    std::vector<StyleTestWidget*> inside;
    panel.collect(inside);
    for (StyleTestWidget* widget : inside)
        widget->setState(StyleNames::eEnabled, false);
}

} // namespace

// The helpers run in this order, so the title comes before the body and the overlay is the root's
// last child.
std::unique_ptr<StyleTestWidget> makeWizardStyleTree() {
    auto wizard = std::make_unique<StyleTestWidget>("Bar", "FirmwareUpdaterMainWidget",
                                                    "FirmwareUpdaterMainWidget");
    addTitle(*wizard);
    StyleTestWidget& body =
        bar(*wizard, "FirmwareUpdaterBodyPanel", "FirmwareUpdaterBodyPanel", false);
    addFirmwarePanel(body);
    addInfoAndButtons(body);
    addAbout(*wizard);
    return wizard;
}

} // namespace Lumo::Lwl::Testing
