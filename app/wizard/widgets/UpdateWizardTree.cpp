// The widget tree of the update wizard: ids, style classes, directions and
// the texts and attributes it starts with (the about panel and the question
// panel build their own, AboutPanel and QuestionPanel). Sizes, pictures and
// fonts come from the stylesheet.
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/MultilineLabel.h"
#include "update/FirmwareUpdaterConfig.h"
#include "wizard/widgets/WidgetTree.h"

namespace Lumo {

using Lwl::Bar;
using Lwl::Button;
using Lwl::Label;
using WidgetTree::addBar;
using WidgetTree::addButton;
using WidgetTree::addLabel;

// The wizard is built in a fixed order: its title, then one body bar that holds the firmware
// panel, the information panel and the button panel, each added in call order, and then the about
// panel and the question panel as direct children of the wizard. m_messages is made from the
// config's product and application names before any child widget exists.
UpdateWizardMainWidget::UpdateWizardMainWidget(const FirmwareUpdaterConfig& config)
    : m_messages(config.productName, config.applicationName) {
    initialise(eTopToBottom, std::string("FirmwareUpdaterMainWidget"));
    buildTitle(config.displayName);
    auto body = addBar(*this, "FirmwareUpdaterBodyPanel", eTopToBottom, "FirmwareUpdaterBodyPanel");
    buildFirmwarePanel(*body, config.productCode);
    buildInfoPanel(*body);
    buildButtons(*body);
    m_about = AboutPanel::addTo(*this, config);
    // Last: a question stands above the about panel too.
    m_question = QuestionPanel::addTo(*this);
}

UpdateWizardMainWidget::~UpdateWizardMainWidget() = default;

void UpdateWizardMainWidget::buildTitle(const std::string& displayName) {
    auto title =
        addBar(*this, "FirmwareUpdaterTitlePanel", eRightToLeft, "FirmwareUpdaterTitlePanel");
    // The About button is added to the headline label, not to the title bar.
    auto headline = addLabel(*title, "FirmwareUpdaterTitlePanelHeadline", displayName);
    m_aboutButton = addButton(*headline, "FirmwareUpdaterTitlePanelAbout", "About",
                              "FirmwareUpdaterTitlePanelAbout");
    // The About click calls showAbout at once, while the action and quit clicks go through
    // runSoon.
    m_aboutButton->clicked.connect([this](const Button::tSignalData*) { showAbout(); });
}

void UpdateWizardMainWidget::buildFirmwarePanel(Bar& body, const std::string& productCode) {
    auto panel =
        addBar(body, "FirmwareUpdaterFirmwarePanel", eTopToBottom, "FirmwareUpdaterFirmwarePanel");
    auto panelBody = addBar(*panel, "FirmwareUpdaterFirmwarePanelBody", eLeftToRight,
                            "FirmwareUpdaterFirmwarePanelBody");
    auto revisions = addBar(*panelBody, "FirmwareUpdaterFirmwarePanelRevisions", eTopToBottom,
                            "FirmwareUpdaterFirmwarePanelRevisions");
    // Each row names the member that receives its value label, so a single loop fills
    // m_newestValue, m_installedValue and m_serialValue in table order. Those are the boxes that
    // refreshLabels and showDeviceInfo write.
    const struct {
        const char* caption;
        const char* labelClass;
        const char* valueClass;
        std::shared_ptr<Label>* value;
    } rows[] = {
        {"Updater Firmware", "FirmwareUpdaterNewestFirmwareRevisionLabel",
         "FirmwareUpdaterNewestFirmwareRevisionValue", &m_newestValue},
        {"Installed Firmware", "FirmwareUpdaterInstalledFirmwareRevisionLabel",
         "FirmwareUpdaterInstalledFirmwareRevisionValue", &m_installedValue},
        {"Serial Number", "FirmwareUpdaterSerialNumberLabel", "FirmwareUpdaterSerialNumberValue",
         &m_serialValue},
    };
    for (const auto& row : rows) {
        auto bar = addBar(*revisions, "FirmwareUpdaterFirmwarePanelRevisionsRow", eLeftToRight);
        bar->setAutoBreadth(); // as high as its value box
        *row.value = addLabel(*bar, "Value", "", row.valueClass);
        addLabel(*bar, "Label", row.caption, row.labelClass);
    }
    auto deviceImage = addBar(*panelBody, "FirmwareUpdaterFirmwarePanelDeviceImage", eTopToBottom,
                              "FirmwareUpdaterFirmwarePanelDeviceImage");
    // The device picture's bar carries the product code as its "product" attribute.
    deviceImage->setAttribute("product", productCode);
    // The veil is an empty label over the picture. showScreen only ever hides it, on screens whose
    // row has unveils set.
    m_deviceImageVeil =
        addLabel(*deviceImage, "FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "");
}

void UpdateWizardMainWidget::buildInfoPanel(Bar& body) {
    m_infoPanel = addBar(body, "FirmwareUpdaterInfoPanel", eLeftToRight, "Panel");
    m_infoIcon = addLabel(*m_infoPanel, "FirmwareUpdaterInfoPanelIcon", "");
    // The wheel is made and initialised by hand rather than through WidgetTree, and it starts
    // hidden. showScreen starts and stops it.
    m_wheel = std::make_shared<SpinningProgressWheel>();
    m_wheel->initialise(eLeftToRight, std::string("Panel"));
    m_wheel->setVisible(false);
    m_infoPanel->addChild(m_wheel, "FirmwareUpdaterSpinningProgressWheel");
    auto labelBar = addBar(*m_infoPanel, "FirmwareUpdaterInfoPanelLabelBar", eTopToBottom);
    // WidgetTree has no helper for a multiline label, so this one is made, initialised and added
    // here.
    m_infoLabel = std::make_shared<Lwl::MultilineLabel>();
    m_infoLabel->initialise();
    // As high as its lines, drawn from the top; onLayout centres it.
    m_infoLabel->setAutoHeight(true);
    labelBar->addChild(m_infoLabel, "FirmwareUpdaterInfoPanelLabel");
}

void UpdateWizardMainWidget::buildButtons(Bar& body) {
    auto panel = addBar(body, "FirmwareUpdaterButtonPanel", eRightToLeft, "Panel");
    // The action button's caption and visibility are set by showScreen on each screen, so this
    // text does not last.
    m_actionButton = addButton(*panel, "FirmwareUpdaterButtonAction", "?ACTION?");
    m_quitButton = addButton(*panel, "FirmwareUpdaterButtonQuit", "QUIT");
    // Return on the highlighted button is its click (UpdateWizardKeys.cpp).
    m_actionButton->setKeyMode(Button::eKeyClicks);
    m_quitButton->setKeyMode(Button::eKeyClicks);
    setFlag(kTakesFocusKeys, true);
    // Neither click is handled inside the signal. The handler is given to runSoon with eClick, and
    // the lambda takes the wizard as its argument instead of capturing this.
    m_actionButton->clicked.connect([this](const Button::tSignalData*) {
        runSoon([](UpdateWizardMainWidget& wizard) { wizard.onActionClicked(); }, eClick);
    });
    m_quitButton->clicked.connect([this](const Button::tSignalData*) {
        runSoon([](UpdateWizardMainWidget& wizard) { wizard.onQuitClicked(); }, eClick);
    });
}

} // namespace Lumo
