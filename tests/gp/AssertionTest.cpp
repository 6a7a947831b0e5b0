/*
 * Checks how an assertion failure is turned into report text and how it is shown. Each input
 * string is kept only if it is ASCII and shorter than 1024 bytes, otherwise it is dropped. A
 * failure shows a one-button message captioned with the application name and then ends the process
 * with status 1.
 */
#include "gp/Assertion.h"
#include "gp/AppIdentity.h"
#include "gp/MessageBox.h"

#include <gtest/gtest.h>
#include <string>

using namespace Lumo::GP;

// A null message drops the blank line, but an empty message keeps it. Any byte above 0x7F, or a
// length of 1024 or more, drops the string. A dropped file name leaves "Error :7".
TEST(AssertionTest, ReportTextUsesOnlyAsciiStringsShorterThan1024Bytes) {
    const std::string longText(1023, 'm');
    const std::string tooLong(1024, 'm');
    const struct {
        const char* file;
        const char* message;
        std::string expected;
    } cases[] = {
        {"a.cpp", "broken", "Error a.cpp:7\n\nbroken"},
        {"a.cpp", nullptr, "Error a.cpp:7"},
        {"a.cpp", "", "Error a.cpp:7\n\n"},
        {"a.cpp", "caf\xc3\xa9", "Error a.cpp:7"},
        {"a.cpp", "\x80", "Error a.cpp:7"},
        {"d\xc3\xa9j\xc3\xa0.cpp", "m", "Error :7\n\nm"},
        {nullptr, "m", "Error :7\n\nm"},
        {"a.cpp", tooLong.c_str(), "Error a.cpp:7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Assertion::reportText(c.file, 7, c.message), c.expected)
            << (c.message ? c.message : "(null)");
    // A 1023-byte message is kept but the report is cut to its 1024-byte buffer.
    std::string cut = Assertion::reportText("a.cpp", 7, longText.c_str());
    // The 15-byte header plus the 1023-byte message would give 1038 characters; the result is cut
    // to 1023, which fits a 1024-byte buffer with its terminating zero.
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(cut.substr(0, 15), "Error a.cpp:7\n\n");
}

TEST(AssertionDeathTest, FailureShowsTheReportCaptionedWithTheNameAndExitsWithOne) {
    // The death-test statement runs in a child process, so the name and presenter set here do not
    // affect the parent. The expected stderr shows one button, default button 0 and icon 0.
    EXPECT_EXIT(
        {
            AppIdentity::setName("VELTRO Q4 UPDATER");
            MessageBox::setPresenter([](const MessageBox::tRequest& r) {
                fprintf(stderr, "[%s|%zu|%zu|%d] %s", r.caption.c_str(), r.buttons.size(),
                        r.defaultButton, r.icon, r.text.c_str());
                // Returning a button index lets the failure continue to its exit with status 1.
                return 0;
            });
            Assertion::fail("x.cpp", 12, "the invariant");
        },
        ::testing::ExitedWithCode(1),
        "\\[VELTRO Q4 UPDATER\\|1\\|0\\|0\\] Error x.cpp:12\n\nthe invariant");
}
