// The widget tree of the update wizard: ids, style classes, directions and
// the texts and attributes it starts with. Sizes, pictures and fonts come
// from the stylesheet.
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/MultilineLabel.h"
#include "update/FirmwareUpdaterConfig.h"

#include <boost/format.hpp>

namespace Lumo {

using Lwl::Bar;
using Lwl::Button;
using Lwl::Label;

namespace {

std::optional<std::string> classOf(const char* styleClass) {
    return styleClass ? std::optional<std::string>(styleClass) : std::nullopt;
}

std::shared_ptr<Bar> addBar(Lwl::Widget& parent, const std::string& id, std::int32_t direction,
                            const char* styleClass = nullptr) {
    auto bar = std::make_shared<Bar>();
    bar->initialise(direction, classOf(styleClass));
    parent.addChild(bar, id);
    return bar;
}

std::shared_ptr<Label> addLabel(Lwl::Widget& parent, const std::string& id, const std::string& text,
                                const char* styleClass = nullptr) {
    auto label = std::make_shared<Label>();
    label->initialise(text, classOf(styleClass));
    parent.addChild(label, id);
    return label;
}

std::shared_ptr<Button> addButton(Lwl::Widget& parent, const std::string& id,
                                  const std::string& text, const char* styleClass = nullptr) {
    auto button = std::make_shared<Button>();
    button->initialise(text, classOf(styleClass));
    parent.addChild(button, id);
    return button;
}

} // namespace

UpdateWizardMainWidget::UpdateWizardMainWidget(const FirmwareUpdaterConfig& config)
    : m_productName(config.productName), m_productCode(config.productCode),
      m_applicationName(config.applicationName), m_displayName(config.displayName),
      m_noticeText(config.noticeText), m_version(config.version),
      m_contributors(config.contributors) {
    initialise(eTopToBottom, std::string("FirmwareUpdaterMainWidget"));
    buildTitle();
    m_bodyPanel =
        addBar(*this, "FirmwareUpdaterBodyPanel", eTopToBottom, "FirmwareUpdaterBodyPanel");
    buildFirmwarePanel(*m_bodyPanel);
    buildInfoPanel(*m_bodyPanel);
    buildButtons(*m_bodyPanel);
    buildAbout();
}

UpdateWizardMainWidget::~UpdateWizardMainWidget() = default;

void UpdateWizardMainWidget::buildTitle() {
    m_titlePanel =
        addBar(*this, "FirmwareUpdaterTitlePanel", eRightToLeft, "FirmwareUpdaterTitlePanel");
    auto headline = addLabel(*m_titlePanel, "FirmwareUpdaterTitlePanelHeadline", m_displayName);
    m_aboutButton = addButton(*headline, "FirmwareUpdaterTitlePanelAbout", "About",
                              "FirmwareUpdaterTitlePanelAbout");
    m_aboutButton->clicked.connect([this](const Button::tSignalData*) { showAbout(); });
}

void UpdateWizardMainWidget::buildFirmwarePanel(Bar& body) {
    m_firmwarePanel =
        addBar(body, "FirmwareUpdaterFirmwarePanel", eTopToBottom, "FirmwareUpdaterFirmwarePanel");
    auto panelBody = addBar(*m_firmwarePanel, "FirmwareUpdaterFirmwarePanelBody", eLeftToRight,
                            "FirmwareUpdaterFirmwarePanelBody");
    auto revisions = addBar(*panelBody, "FirmwareUpdaterFirmwarePanelRevisions", eTopToBottom,
                            "FirmwareUpdaterFirmwarePanelRevisions");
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
    m_deviceImage = addBar(*panelBody, "FirmwareUpdaterFirmwarePanelDeviceImage", eTopToBottom,
                           "FirmwareUpdaterFirmwarePanelDeviceImage");
    m_deviceImage->setAttribute("product", m_productCode);
    m_deviceImageVeil =
        addLabel(*m_deviceImage, "FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "");
}

void UpdateWizardMainWidget::buildInfoPanel(Bar& body) {
    m_infoPanel = addBar(body, "FirmwareUpdaterInfoPanel", eLeftToRight, "Panel");
    m_infoIcon = addLabel(*m_infoPanel, "FirmwareUpdaterInfoPanelIcon", "");
    m_wheel = std::make_shared<SpinningProgressWheel>();
    m_wheel->initialise(eLeftToRight, std::string("Panel"));
    m_wheel->setVisible(false);
    m_infoPanel->addChild(m_wheel, "FirmwareUpdaterSpinningProgressWheel");
    auto labelBar = addBar(*m_infoPanel, "FirmwareUpdaterInfoPanelLabelBar", eTopToBottom);
    m_infoLabel = std::make_shared<Lwl::MultilineLabel>();
    m_infoLabel->initialise();
    // As high as its lines, drawn from the top; onLayout centres it.
    m_infoLabel->setAutoHeight(true);
    labelBar->addChild(m_infoLabel, "FirmwareUpdaterInfoPanelLabel");
}

void UpdateWizardMainWidget::buildButtons(Bar& body) {
    m_buttonPanel = addBar(body, "FirmwareUpdaterButtonPanel", eRightToLeft, "Panel");
    m_actionButton = addButton(*m_buttonPanel, "FirmwareUpdaterButtonAction", "?ACTION?");
    m_quitButton = addButton(*m_buttonPanel, "FirmwareUpdaterButtonQuit", "QUIT");
    // Return on the highlighted button is its click (UpdateWizardKeys.cpp).
    m_actionButton->setKeyMode(Button::eKeyClicks);
    m_quitButton->setKeyMode(Button::eKeyClicks);
    setFlag(kTakesFocusKeys, true);
    m_actionButton->clicked.connect([this](const Button::tSignalData*) {
        runSoon([](UpdateWizardMainWidget& wizard) { wizard.onActionClicked(); }, eClick);
    });
    m_quitButton->clicked.connect([this](const Button::tSignalData*) {
        runSoon([](UpdateWizardMainWidget& wizard) { wizard.onQuitClicked(); }, eClick);
    });
}

// The about panel: a dimmed layer (the overlay button) over the whole
// wizard with a disabled panel on it, so that a click anywhere, the panel
// included, reaches the layer and closes it.
void UpdateWizardMainWidget::buildAbout() {
    m_overlay = addButton(*this, "FirmwareUpdaterOverlay", "");
    m_overlay->setFixedPosition(true);
    m_overlay->setVisible(false);
    m_overlay->clicked.connect([this](const Button::tSignalData*) { hideAbout(); });

    m_overlayPanel = addBar(*m_overlay, "FirmwareUpdaterOverlayPanel", eTopToBottom, "Panel");
    m_aboutTitle = addLabel(*m_overlayPanel, "FirmwareUpdaterAboutTitle", m_displayName);
    if (m_displayName.size() > kLongTitle)
        m_aboutTitle->setAttribute("titleLength", "large");
    m_aboutInfos = addBar(*m_overlayPanel, "FirmwareUpdaterAboutInfos", eLeftToRight, "Panel");
    m_aboutVersion = addLabel(*m_aboutInfos, "FirmwareUpdaterAboutVersion",
                              (boost::format("%1% %2%") % m_applicationName % m_version).str());
    m_aboutCopyright = addLabel(*m_aboutInfos, "FirmwareUpdaterAboutCopyright", m_noticeText);
    m_aboutFirmwareRevision = addLabel(*m_overlayPanel, "FirmwareUpdaterAboutFirmwareRevision", "");
    auto contributors =
        addBar(*m_overlayPanel, "FirmwareUpdaterAboutContributors", eTopToBottom, "Panel");
    std::vector<std::shared_ptr<Lwl::Widget>> inside{m_overlayPanel,   m_aboutTitle,
                                                     m_aboutInfos,     m_aboutVersion,
                                                     m_aboutCopyright, m_aboutFirmwareRevision};
    for (const std::string& line : m_contributors) {
        m_aboutContributorsLines.push_back(
            addLabel(*contributors, "FirmwareUpdaterAboutContributorsLine", line));
        inside.push_back(m_aboutContributorsLines.back());
    }
    for (const auto& widget : inside)
        widget->setEnabled(false);
}

} // namespace Lumo
