#include "wizard/widgets/AboutPanel.h"

#include "lwl/Bar.h"
#include "lwl/Label.h"
#include "update/FirmwareUpdaterConfig.h"
#include "wizard/widgets/WidgetTree.h"

#include <boost/format.hpp>
#include <cstdint>

namespace Lumo {

using WidgetTree::addBar;
using WidgetTree::addLabel;

namespace {

// The panel's area in the middle of the layer.
constexpr std::int32_t kAreaWidth = 450;
constexpr std::int32_t kAreaHeight = 274;

} // namespace

std::shared_ptr<AboutPanel> AboutPanel::addTo(Lwl::Widget& parent,
                                              const FirmwareUpdaterConfig& config) {
    auto about = std::make_shared<AboutPanel>();
    about->initialise("");
    parent.addChild(about, "FirmwareUpdaterOverlay");
    about->build(config);
    return about;
}

void AboutPanel::build(const FirmwareUpdaterConfig& config) {
    setFixedPosition(true);
    setVisible(false);
    clicked.connect([this](const tSignalData*) { hide(); });
    for (const auto& widget : buildPanel(config))
        widget->setEnabled(false);
}

// The panel and its lines. Gives back what is then disabled, in that order.
std::vector<std::shared_ptr<Lwl::Widget>>
AboutPanel::buildPanel(const FirmwareUpdaterConfig& config) {
    m_panel = addBar(*this, "FirmwareUpdaterOverlayPanel", Lwl::Bar::eTopToBottom, "Panel");
    m_title = addLabel(*m_panel, "FirmwareUpdaterAboutTitle", config.displayName);
    if (config.displayName.size() > kLongTitle)
        m_title->setAttribute("titleLength", "large");
    auto infos = addBar(*m_panel, "FirmwareUpdaterAboutInfos", Lwl::Bar::eLeftToRight, "Panel");
    m_version =
        addLabel(*infos, "FirmwareUpdaterAboutVersion",
                 (boost::format("%1% %2%") % config.applicationName % config.version).str());
    auto notice = addLabel(*infos, "FirmwareUpdaterAboutCopyright", config.noticeText);
    auto firmwareRevision = addLabel(*m_panel, "FirmwareUpdaterAboutFirmwareRevision", "");
    auto contributors =
        addBar(*m_panel, "FirmwareUpdaterAboutContributors", Lwl::Bar::eTopToBottom, "Panel");
    std::vector<std::shared_ptr<Lwl::Widget>> disabled{m_panel,   m_title, infos,
                                                       m_version, notice,  firmwareRevision};
    for (const std::string& line : config.contributors) {
        m_contributorsLines.push_back(
            addLabel(*contributors, "FirmwareUpdaterAboutContributorsLine", line));
        disabled.push_back(m_contributorsLines.back());
    }
    return disabled;
}

void AboutPanel::showOver(const Lwl::Widget& covered) {
    setPosition(covered.position().x, covered.position().y);
    setSize(covered.width(), covered.height());
    centrePanel();
    setVisible(true);
}

void AboutPanel::hide() {
    setVisible(false);
}

// The layer's margins leave the panel's area in its middle.
void AboutPanel::centrePanel() {
    const std::int32_t w = width(), h = height();
    tMargins margins;
    margins.left = (w - kAreaWidth) / 2;
    margins.top = (h - kAreaHeight) / 2;
    margins.right = (w - kAreaWidth) - margins.left;
    margins.bottom = (h - kAreaHeight) - margins.top;
    setMargins(margins);
    // Left to right with no spacing, from the area's top-left corner. The
    // children's outer margins (16 and 10 for the panel) are left out: the
    // area is about the panel picture's size, so with them the panel would
    // stand off the middle and be cut by 18 pixels at its right and 13 at its
    // bottom, its frame and shadow lost.
    std::int32_t x = 0;
    for (const auto& child : children()) {
        if (!child->isVisible() || child->isFloating() || child->hasFlags(kFixedPosition))
            continue;
        child->setPosition(x, 0);
        x += child->width();
    }
}

} // namespace Lumo
