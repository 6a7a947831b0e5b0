/*
 * Decides on each watch tick whether the window rests on the wanted screen, and writes its capture
 * once two ticks in a row were quiet.
 */
#include "wizard/SettledScreenshot.h"

#include "lwl/Button.h"
#include "wizard/FirmwareUpdaterWindow.h"
#include "wizard/widgets/UpdateWizardMainWidget.h"

namespace Lumo {

bool SettledScreenshot::wantedScreen(const UpdateWizardMainWidget& wizard) const {
    if (m_screen.empty())
        return true;
    // About and Question are panels over a state, so they are judged by whether that panel is
    // shown, not by the wizard's state.
    if (m_screen == UpdateWizardMainWidget::kAboutScreenName)
        return wizard.overlay().isEffectivelyShown();
    if (m_screen == UpdateWizardMainWidget::kQuestionScreenName)
        return wizard.questions().isEffectivelyShown();
    return !wizard.overlay().isVisible() && !wizard.questions().isVisible() &&
           m_screen == UpdateWizardMainWidget::screenName(wizard.state());
}

SettledScreenshot::eOutcome SettledScreenshot::check(FirmwareUpdaterWindow& window,
                                                     const UpdateWizardMainWidget& wizard,
                                                     bool busy) {
    if (m_done)
        return eWaiting;
    const bool quiet = window.hasNativeWindow() && !busy && wantedScreen(wizard) &&
                       !window.pane().isUpdateRequested() &&
                       window.pane().pendingDamage().isEmpty();
    // Any unquiet tick resets the run: quiet, busy, quiet counts 1, 0, 1 and writes nothing.
    m_quietChecks = quiet ? m_quietChecks + 1 : 0;
    if (m_quietChecks < 2)
        return eWaiting;
    // Set before writing, so a failed write is never retried.
    m_done = true;
    return window.writeCapture(m_path) ? eWritten : eFailed;
}

} // namespace Lumo
