#pragma once
// --screenshot: the window's back buffer written as a PNG file once the
// screen has settled: the wanted screen is shown (any, by default), no
// device operation or wizard step is waiting, and the widget tree has
// nothing left to lay out or paint on two checks in a row. The README's
// pictures and the GUI tests' pixel checks come from here, so they show
// what the real renderer drew.
#include <string>

namespace Lumo {

class FirmwareUpdaterWindow;
class UpdateWizardMainWidget;

class SettledScreenshot {
public:
    enum eOutcome { eWaiting, eWritten, eFailed };

    SettledScreenshot(std::string path, std::string screen)
        : m_path(std::move(path)), m_screen(std::move(screen)) {}

    // One check, on each tick of the application's watch; writes the file
    // once. eWritten or eFailed only on the check that tried.
    eOutcome check(FirmwareUpdaterWindow& window, const UpdateWizardMainWidget& wizard, bool busy);
    bool done() const { return m_done; }
    const std::string& path() const { return m_path; }

private:
    bool wantedScreen(const UpdateWizardMainWidget& wizard) const;

    std::string m_path;
    std::string m_screen;
    int m_quietChecks = 0;
    bool m_done = false;
};

} // namespace Lumo
