#pragma once
// The wizard's widget state as text, one "key=value" line each (screen,
// message, attributes, texts, visibility, the buttons' rectangles in window
// pixels, the question or notice shown with its lines and buttons), written
// to a file whenever it changes. A way for tests and for
// the scripts that make the README's pictures to follow the real program
// from outside (--state-file); the program itself never reads it.
#include <cstdint>
#include <string>

namespace Lumo {

class UpdateWizardMainWidget;

class WizardStateReport {
public:
    struct tExtras {
        bool busy = false;  // a device operation runs
        int operations = 0; // device operations that have ended
        int raised = 0;     // requests to bring the window to the front
        int screenshots = 0;
        std::uint32_t transferred = 0; // image bytes the controller acknowledged
        std::uint32_t imageSize = 0;
        // The window's scale: widget rectangles are reported in its pixels.
        std::int32_t scale = 1;
    };

    explicit WizardStateReport(std::string path) : m_path(std::move(path)) {}

    static std::string describe(const UpdateWizardMainWidget& wizard, const tExtras& extras);
    // Rewrites the file (through a temporary one, so a reader never sees
    // half of it) when the text differs from the last one written.
    void update(const UpdateWizardMainWidget& wizard, const tExtras& extras);

private:
    std::string m_path;
    std::string m_last;
};

} // namespace Lumo
