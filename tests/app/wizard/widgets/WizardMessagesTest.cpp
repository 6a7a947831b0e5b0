// What the wizard says where no screen test reaches: the saved firmware's
// path as the user writes it (from ~ under the home folder), and a test
// image in a firmware file, named by the file.
#include "wizard/widgets/WizardMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace Lumo {
namespace {

const std::string kUpdated = "The firmware of your Veltro Q4 was successfully updated.";

// Sets HOME for the test and puts back what it was.
class HomeFolder {
public:
    explicit HomeFolder(const char* home) {
        if (const char* was = std::getenv("HOME"))
            m_was = was;
        if (home)
            setenv("HOME", home, 1);
        else
            unsetenv("HOME");
    }
    ~HomeFolder() {
        if (m_was)
            setenv("HOME", m_was->c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    std::optional<std::string> m_was;
};

TEST(WizardMessagesTest, TheSavedFirmwareIsNamedFromTheHomeFolder) {
    const struct {
        const char* home;
        const char* backup;
        const char* shown;
    } cases[] = {
        {"/home/u", "/home/u/.local/state/b.dfu", "~/.local/state/b.dfu"},
        {"/home/u", "/home/user/b.dfu", "/home/user/b.dfu"}, // not under /home/u
        {"/home/u", "/home/u", "/home/u"},
        {"/home/u/", "/home/u/b.dfu", "~/b.dfu"}, // the same folder, written with a slash
        {"/", "/b.dfu", "/b.dfu"},
        {"home/u", "home/u/b.dfu", "home/u/b.dfu"}, // a relative HOME is no home folder
        {nullptr, "/home/u/b.dfu", "/home/u/b.dfu"},
        {"/home/u", "/home/u/\x1b[2J.dfu", "~/\\x1b[2J.dfu"},
    };
    const WizardMessages messages("Veltro Q4", "VQ4 Updater");
    for (const auto& c : cases) {
        HomeFolder home(c.home);
        EXPECT_EQ(messages.updated(c.backup),
                  kUpdated + " The firmware it ran before is saved as " + c.shown + ".")
            << (c.home ? c.home : "(no HOME)") << " " << c.backup;
    }
    EXPECT_EQ(messages.updated(""), kUpdated);
}

TEST(WizardMessagesTest, ATestImageInAFirmwareFileNamesTheFile) {
    WizardMessages messages("Veltro Q4", "VQ4 Updater");
    IUpdateLogic::tImageCheck check;
    check.refusal = IUpdateLogic::eTestImageForRealController;
    messages.useFirmwareFile("vq4-0.3.0.dfu", "The file's origin cannot be checked.");
    EXPECT_EQ(messages.imageRefused(check),
              "The firmware file vq4-0.3.0.dfu holds only a test image, which is never written to "
              "a real Veltro Q4. Your Veltro Q4 was not changed. Please use a firmware file of "
              "the Veltro Q4 firmware.");
    messages.useFirmwareFile("", "The file's origin cannot be checked.");
    EXPECT_EQ(messages.imageRefused(check),
              "This VQ4 Updater carries only a test image, which is never written to a real "
              "Veltro Q4. Your Veltro Q4 was not changed. Please use a VQ4 Updater that carries "
              "the Veltro Q4 firmware.");
}

} // namespace
} // namespace Lumo
