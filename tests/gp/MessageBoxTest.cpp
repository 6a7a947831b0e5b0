/*
 * Tests the MessageBox model. makeRequest maps a button-set number and a default answer to a list
 * of buttons and the index of the default one. ShowMessageBox hands the request to a replaceable
 * presenter and turns the index it returns into an answer code. Without a presenter and without a
 * display, the text goes to stderr and the default answer is returned.
 */
#include "gp/MessageBox.h"
#include "gp/AppIdentity.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace Lumo::GP;
using M = MessageBox;

namespace {

// Answers every box with one chosen button and remembers what was shown.
struct ScriptedPresenter {
    // Returned as the chosen button index; -1 is among the values tried.
    int choose;
    // Points at the fixture's seen member, which outlives each call.
    M::tRequest* seen;
    int operator()(const M::tRequest& r) const {
        *seen = r;
        return choose;
    }
};

class MessageBoxTest : public ::testing::Test {
protected:
    // Clearing the presenter restores default presentation, which the stderr test depends on.
    void TearDown() override { M::setPresenter(nullptr); }
    M::tRequest seen;
};

} // namespace

struct ButtonCase {
    int set;
    int defaultAnswer;
    std::vector<M::eAnswer> buttons;
    std::size_t defaultButton;
};

TEST_F(MessageBoxTest, ButtonSetsAndDefaultButtons) {
    // Sets 0 to 5 give OK, OK/Cancel, Yes/No, Yes/No/Cancel, Retry/Cancel and Abort/Retry/Ignore,
    // and any other number, such as 6 or -1, gives a lone OK. The default button is the position
    // of the default answer in that list, or 0 when the answer is not in it, as with eCancel for
    // Yes/No.
    const ButtonCase cases[] = {
        {0, M::eNoDefault, {M::eOk}, 0},
        {1, M::eCancel, {M::eOk, M::eCancel}, 1},
        {1, M::eOk, {M::eOk, M::eCancel}, 0},
        {2, M::eNo, {M::eYes, M::eNo}, 1},
        {2, M::eCancel, {M::eYes, M::eNo}, 0},
        {3, M::eCancel, {M::eYes, M::eNo, M::eCancel}, 2},
        {3, M::eNo, {M::eYes, M::eNo, M::eCancel}, 1},
        {3, M::eYes, {M::eYes, M::eNo, M::eCancel}, 0},
        {4, M::eCancel, {M::eRetry, M::eCancel}, 1},
        {5, M::eRetry, {M::eAbort, M::eRetry, M::eIgnore}, 1},
        {5, M::eIgnore, {M::eAbort, M::eRetry, M::eIgnore}, 2},
        {5, M::eAbort, {M::eAbort, M::eRetry, M::eIgnore}, 0},
        {6, M::eCancel, {M::eOk}, 0},
        {-1, M::eNo, {M::eOk}, 0},
    };
    for (const ButtonCase& c : cases) {
        M::tRequest r = M::makeRequest("t", 1, c.set, c.defaultAnswer, M::eNone, "c");
        EXPECT_EQ(r.buttons, c.buttons) << "set " << c.set;
        EXPECT_EQ(r.defaultButton, c.defaultButton)
            << "set " << c.set << " default " << c.defaultAnswer;
    }
}

TEST_F(MessageBoxTest, ChosenButtonBecomesItsAnswerNumber) {
    const struct {
        int set;
        int chosen;
        int answer;
    } cases[] = {
        {2, 0, M::eYes},    {2, 1, M::eNo},    {3, 2, M::eCancel}, {5, 0, M::eAbort},
        {5, 2, M::eIgnore}, {4, 0, M::eRetry}, {0, 0, M::eOk},     {1, -1, M::eCancel},
        {2, -1, M::eOk},    {9, 0, M::eOk},
    };
    // The index selects from the set's buttons, so index 2 in set 3 is Cancel. Index -1 answers
    // Cancel for OK/Cancel but OK for Yes/No, and the unknown set 9 answers OK.
    for (const auto& c : cases) {
        M::setPresenter(ScriptedPresenter{c.chosen, &seen});
        EXPECT_EQ(ShowMessageBox("q", 1, c.set, M::eNoDefault, M::eQuestion, nullptr), c.answer)
            << "set " << c.set << " button " << c.chosen;
    }
}

TEST_F(MessageBoxTest, TextIsTakenByLengthAndNullCaptionIsTheApplicationName) {
    AppIdentity::setName("VELTRO Q4 UPDATER");
    M::setPresenter(ScriptedPresenter{0, &seen});
    // Only the first 28 characters are used, so the trailing "XXX" is cut. The null caption falls
    // back to the name held by AppIdentity.
    ShowMessageBox("Do you really want to quit ?XXX", 28, 2, M::eNo, M::eQuestion, nullptr);
    EXPECT_EQ(seen.text, "Do you really want to quit ?");
    EXPECT_EQ(seen.caption, "VELTRO Q4 UPDATER");
    EXPECT_EQ(seen.icon, M::eQuestion);
    ShowMessageBox("x", 1, 0, M::eOk, M::eNone, "Own caption");
    EXPECT_EQ(seen.caption, "Own caption");
    AppIdentity::reset();
}

TEST_F(MessageBoxTest, WithoutDisplayTheTextGoesToStderrAndTheDefaultIsAnswered) {
    // DISPLAY is saved and restored around the call, while WAYLAND_DISPLAY is only removed.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    int answer = ShowMessageBox("Quit now?", 9, 2, M::eNo, M::eQuestion, "Caption");
    std::string err = ::testing::internal::GetCapturedStderr();
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(answer, M::eNo);
    EXPECT_EQ(err, "Caption: Quit now?\n");
}
