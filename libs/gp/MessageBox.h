#pragma once
// The modal message box service. A request names a button set, a default
// answer and an icon; the answer is returned as a number. The presenter that
// actually shows the box is replaceable, so tests can answer it. The
// foundation shows no boxes itself: the platform user-interface layer
// installs its presenter at start-up, and a program without one (the
// command-line updater) gets the text on stderr and the default answer.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Lumo::GP {

class MessageBox {
public:
    // Answers, also used to name the default answer.
    enum eAnswer : int {
        eOk = 0,
        eCancel = 1,
        eYes = 2,
        eNo = 3,
        eAbort = 4,
        eRetry = 5,
        eIgnore = 6,
        eNoDefault = 7
    };
    enum eIcon : int { eNone = 0, eError = 1, eWarning = 2, eQuestion = 3, eInformation = 4 };

    // What a presenter shows: the buttons in order (as answers), the index of
    // the default button, the icon, and the UTF-8 text and caption.
    struct tRequest {
        std::string text;
        std::string caption;
        std::vector<eAnswer> buttons;
        std::size_t defaultButton = 0;
        int icon = eNone;
    };
    // Returns the index of the button chosen, or -1 when the box was closed
    // without one.
    using Presenter = std::function<int(const tRequest&)>;

    // Builds the request for a button set (0 to 5; any other set shows OK)
    // and a default answer. A null caption means the application name.
    static tRequest makeRequest(const char* text, std::size_t length, int buttonSet,
                                int defaultAnswer, int icon, const char* caption);
    // The answer number for a presenter's result.
    static int answerFor(const tRequest& request, int chosen);

    // Replaces the presenter; an empty one restores the platform presenter.
    static void setPresenter(Presenter presenter);
    // The platform's presenter, used while no other is set; an empty one
    // leaves the text on stderr.
    static void setPlatformPresenter(Presenter presenter);
    // Writes the caption and text to stderr and chooses the default button:
    // what is shown where no box can be.
    static int presentOnStderr(const tRequest& request);
    static int present(const tRequest& request);
};

// Shows a message box and blocks until it is answered.
int ShowMessageBox(const char* text, std::size_t length, int buttonSet, int defaultAnswer, int icon,
                   const char* caption);

} // namespace Lumo::GP
