#pragma once
// The wizard's questions and notices: a dimmed layer over the whole wizard
// with a panel in its middle that holds the text, wrapped to the panel's
// width, and its buttons: NO and YES for a question (NO highlighted, so that
// Return alone never says yes), OK for a notice. The layer takes every click
// that is not on a button of the panel, so the wizard under it does not
// react; the wizard hands its keys to the panel while it is shown
// (UpdateWizardKeys.cpp). Nothing waits for an answer: the loop, the
// wizard's timers and the update go on while the panel is shown, and the
// answer comes later through the call given with the question.
//
// Return presses the highlighted button, Escape answers NO (a notice: OK),
// Tab and Shift+Tab move the highlight between the buttons and wrap.
//
// Notices queue: each is shown in turn, in the order told, once the one
// before it is answered (a notice equal to one shown or waiting is not
// added again). A question is shown at once, in front of a notice that
// then waits behind it; there is one question at a time.
//
// The code sets ids, classes, attributes and texts only: the layer
// "Bar#FirmwareUpdaterQuestionOverlay", the panel
// "Bar#FirmwareUpdaterQuestionPanel" (attribute kind=question or notice),
// its text "MultilineLabel#FirmwareUpdaterQuestionText", the row
// "Bar#FirmwareUpdaterQuestionButtons" and the buttons
// "Button#FirmwareUpdaterQuestionYes", "...No" and "...Ok" (class
// FirmwareUpdaterQuestionButton, attribute hasFocus) are drawn by the
// stylesheet.
#include "lwl/Bar.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace Lumo {
namespace Lwl {
class Button;
class MultilineLabel;
} // namespace Lwl

class QuestionPanel : public Lwl::Bar {
public:
    enum eAnswer { eYes, eNo, eOk };
    using tAnswered = std::function<void(eAnswer)>;

    // The layer as parent's child "FirmwareUpdaterQuestionOverlay", hidden,
    // with its panel, text and buttons. Added after the parent's other
    // children, it lies above them.
    static std::shared_ptr<QuestionPanel> addTo(Lwl::Widget& parent);

    // Shows the question at once (a notice shown waits behind it); the
    // answer, YES or NO, goes to answered after the panel has moved on.
    void ask(const std::string& text, tAnswered answered);
    // Shows the notice, or queues it behind what is shown.
    void tell(const std::string& text);
    // What pressing the answer's button does: the shown question or notice
    // is answered, and the next notice waiting (if any) is shown. An answer
    // that is no button of what is shown (OK to a question) changes nothing.
    void answer(eAnswer answer);
    // The question goes without an answer (the program is told to stop and
    // needs none); a notice it stood in front of is shown again.
    void withdrawQuestion();

    bool asking() const;
    // The text shown; empty while the panel is hidden.
    std::string text() const;
    // Notices waiting behind the one shown.
    std::size_t waiting() const;

    bool onKey(std::uint32_t code, const void* data) override;
    void layoutChildren() override;
    void onLayout() override;

    Lwl::Bar& panel() const { return *m_panel; }
    Lwl::MultilineLabel& textLabel() const { return *m_text; }
    Lwl::Button& yesButton() const { return *m_yes; }
    Lwl::Button& noButton() const { return *m_no; }
    Lwl::Button& okButton() const { return *m_ok; }
    // The highlighted button, which Return presses; null while hidden.
    Lwl::Button* highlightedButton() const;

private:
    enum eKind { eQuestion, eNotice };
    struct tEntry {
        eKind kind;
        std::string text;
        tAnswered answered;
    };

    void build();
    void cover();
    void showFront();
    void highlight(const Lwl::Button* button);
    void moveHighlight(bool backwards);

    std::shared_ptr<Lwl::Bar> m_panel;
    std::shared_ptr<Lwl::MultilineLabel> m_text;
    std::shared_ptr<Lwl::Button> m_yes;
    std::shared_ptr<Lwl::Button> m_no;
    std::shared_ptr<Lwl::Button> m_ok;
    // What is shown first, then what waits.
    std::deque<tEntry> m_entries;
};

} // namespace Lumo
