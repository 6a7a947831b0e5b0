// The wizard's keys: the keyboard works the two buttons the way the mouse
// does, through the same click handlers, so a key starts nothing a click
// could not start at that moment.
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include "lwl/Button.h"
#include "uia/application/Application.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/IMainWindow.h"
#include "wizard/widgets/WizardKeys.h"

#include <array>

namespace Lumo {
namespace {

bool shown(const Lwl::Button& button) {
    return button.isVisible() && button.isEffectivelyEnabled();
}

} // namespace

bool UpdateWizardMainWidget::onKey(std::uint32_t code, const void* data) {
    // A question or notice takes the keys; the buttons lie under it.
    if (m_question->isVisible())
        return m_question->onKey(code, data);
    const WizardKeys::tKey key = WizardKeys::read(code, data);
    switch (key.key) {
    case WizardKeys::eReturn:
        // The buttons lie under the about panel while it is shown.
        if (Lwl::Button* button = highlightedButton();
            button && !key.repeat && !m_about->isVisible())
            button->onKey(code, data); // its click, as in key mode 1
        return true;
    case WizardKeys::eEscape:
        if (key.repeat)
            return true;
        if (m_about->isVisible())
            hideAbout();
        else
            runSoon([](UpdateWizardMainWidget& wizard) { wizard.onEscape(); }, eClick);
        return true;
    case WizardKeys::eTab:
    case WizardKeys::eBackTab:
        if (!m_about->isVisible())
            moveHighlight(key.key == WizardKeys::eBackTab);
        return true;
    default:
        return false;
    }
}

Lwl::Button* UpdateWizardMainWidget::highlightedButton() const {
    for (Lwl::Button* button : {m_actionButton.get(), m_quitButton.get()}) {
        const std::string* focus = button->attribute("hasFocus");
        if (focus && *focus == "true" && shown(*button))
            return button;
    }
    return nullptr;
}

// Left to right as drawn (QUIT stands left of the action button), wrapping
// at both ends; with nothing highlighted, Tab takes the first button and
// Shift+Tab the last.
void UpdateWizardMainWidget::moveHighlight(bool backwards) {
    std::array<Lwl::Button*, 2> order{m_quitButton.get(), m_actionButton.get()};
    std::array<Lwl::Button*, 2> visible{};
    std::size_t count = 0, current = order.size();
    const Lwl::Button* highlighted = highlightedButton();
    for (Lwl::Button* button : order)
        if (shown(*button)) {
            if (button == highlighted)
                current = count;
            visible[count++] = button;
        }
    if (count == 0)
        return;
    std::size_t next = 0;
    if (current == order.size())
        next = backwards ? count - 1 : 0;
    else
        next = (current + (backwards ? count - 1 : 1)) % count;
    highlightButton(visible[next]);
}

// QUIT's click; during an update, where QUIT is hidden, the quit the window's
// close button asks for, with its question.
void UpdateWizardMainWidget::onEscape() {
    if (m_closing)
        return;
    if (m_state != eUpdating) {
        onQuitClicked();
        return;
    }
    if (UIA::Application* app = UIA::Application::current())
        if (UIA::IMainWindow* window = app->mainWindow())
            window->postCommand(UIA::Events::kQuitCommand);
}

} // namespace Lumo
