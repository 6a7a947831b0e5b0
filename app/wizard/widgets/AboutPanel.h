#pragma once
// The about panel: a dimmed layer over the whole wizard with a panel in its
// middle that shows the program's display name, its name and version, its
// notice, the firmware revision line and the contributors. The layer is a
// button and everything on it is disabled, so that a click anywhere, the
// panel included, reaches the layer and closes it.
//
// As a button it is styled as one ("Button#FirmwareUpdaterOverlay"), and
// so are its panel and lines ("Bar#FirmwareUpdaterOverlayPanel", ...).
#include "lwl/Button.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {
namespace Lwl {
class Bar;
class Label;
} // namespace Lwl
struct FirmwareUpdaterConfig;

class AboutPanel : public Lwl::Button {
public:
    // A display name longer than this takes the smaller title.
    static constexpr std::size_t kLongTitle = 36;

    // The layer as parent's child "FirmwareUpdaterOverlay" (parent is the
    // wizard), hidden, with its panel built from the program's names.
    static std::shared_ptr<AboutPanel> addTo(Lwl::Widget& parent,
                                             const FirmwareUpdaterConfig& config);

    // Shown over covered's area (the wizard's), the panel in its middle.
    void showOver(const Lwl::Widget& covered);
    void hide();

    Lwl::Bar& panel() const { return *m_panel; }
    Lwl::Label& title() const { return *m_title; }
    Lwl::Label& version() const { return *m_version; }
    // The contributors lines, 0 to contributorsLines() - 1.
    std::size_t contributorsLines() const { return m_contributorsLines.size(); }
    Lwl::Label& contributorsLine(std::size_t i) const { return *m_contributorsLines[i]; }

private:
    void build(const FirmwareUpdaterConfig& config);
    std::vector<std::shared_ptr<Lwl::Widget>> buildPanel(const FirmwareUpdaterConfig& config);
    void centrePanel();

    std::shared_ptr<Lwl::Bar> m_panel;
    std::shared_ptr<Lwl::Label> m_title;
    std::shared_ptr<Lwl::Label> m_version;
    std::vector<std::shared_ptr<Lwl::Label>> m_contributorsLines;
};

} // namespace Lumo
