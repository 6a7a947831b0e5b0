#include "wizard/widgets/QuestionPanel.h"

#include "lwl/Button.h"
#include "lwl/MultilineLabel.h"
#include "wizard/widgets/WidgetTree.h"
#include "wizard/widgets/WizardKeys.h"

#include <algorithm>
#include <array>

namespace Lumo {

using WidgetTree::addBar;
using WidgetTree::addButton;

std::shared_ptr<QuestionPanel> QuestionPanel::addTo(Lwl::Widget& parent) {
    auto layer = std::make_shared<QuestionPanel>();
    layer->initialise(eTopToBottom);
    parent.addChild(layer, "FirmwareUpdaterQuestionOverlay");
    layer->build();
    return layer;
}

void QuestionPanel::build() {
    setFixedPosition(true);
    setVisible(false);
    m_panel = addBar(*this, "FirmwareUpdaterQuestionPanel", eTopToBottom, "Panel");
    // As high as the text and the buttons; the layer centres it.
    m_panel->setAutoLength(true);
    m_text = std::make_shared<Lwl::MultilineLabel>();
    m_text->initialise();
    m_text->setAutoHeight(true);
    m_panel->addChild(m_text, "FirmwareUpdaterQuestionText");
    // Right to left: YES stands right of NO, as the wizard's action button
    // stands right of QUIT.
    auto row = addBar(*m_panel, "FirmwareUpdaterQuestionButtons", eRightToLeft, "Panel");
    const struct {
        std::shared_ptr<Lwl::Button>* button;
        const char* id;
        const char* text;
        eAnswer answer;
    } buttons[] = {
        {&m_ok, "FirmwareUpdaterQuestionOk", "OK", eOk},
        {&m_yes, "FirmwareUpdaterQuestionYes", "YES", eYes},
        {&m_no, "FirmwareUpdaterQuestionNo", "NO", eNo},
    };
    for (const auto& b : buttons) {
        *b.button = addButton(*row, b.id, b.text, "FirmwareUpdaterQuestionButton");
        // Return on the highlighted button is its click (onKey).
        (*b.button)->setKeyMode(Lwl::Button::eKeyClicks);
        (*b.button)->clicked.connect(
            [this, answer = b.answer](const Lwl::Button::tSignalData*) { this->answer(answer); });
    }
}

void QuestionPanel::ask(const std::string& text, tAnswered answered) {
    m_entries.push_front({eQuestion, text, std::move(answered)});
    showFront();
}

void QuestionPanel::tell(const std::string& text) {
    const bool known = std::any_of(m_entries.begin(), m_entries.end(), [&](const tEntry& entry) {
        return entry.kind == eNotice && entry.text == text;
    });
    if (known)
        return;
    m_entries.push_back({eNotice, text, {}});
    if (m_entries.size() == 1)
        showFront();
}

void QuestionPanel::answer(eAnswer answer) {
    if (m_entries.empty() || (m_entries.front().kind == eQuestion) == (answer == eOk))
        return;
    tEntry answered = std::move(m_entries.front());
    m_entries.pop_front();
    // The call may ask or tell again (or end the wizard): the panel has
    // moved on before it runs.
    const std::shared_ptr<Widget> keep = shared_from_this();
    showFront();
    if (answered.answered)
        answered.answered(answer);
}

void QuestionPanel::withdrawQuestion() {
    const auto question = std::find_if(m_entries.begin(), m_entries.end(),
                                       [](const tEntry& entry) { return entry.kind == eQuestion; });
    if (question == m_entries.end())
        return;
    m_entries.erase(question);
    showFront();
}

bool QuestionPanel::asking() const {
    return !m_entries.empty() && m_entries.front().kind == eQuestion;
}

std::string QuestionPanel::text() const {
    return m_entries.empty() ? std::string() : m_entries.front().text;
}

std::size_t QuestionPanel::waiting() const {
    return m_entries.empty() ? 0 : m_entries.size() - 1;
}

// Over the parent's whole area, the text and buttons of what comes first,
// its default button highlighted: NO for a question, OK for a notice.
void QuestionPanel::showFront() {
    if (m_entries.empty()) {
        setVisible(false);
        return;
    }
    const bool question = m_entries.front().kind == eQuestion;
    m_text->setText(m_entries.front().text);
    m_panel->setAttribute("kind", question ? "question" : "notice");
    m_yes->setVisible(question);
    m_no->setVisible(question);
    m_ok->setVisible(!question);
    highlight(question ? m_no.get() : m_ok.get());
    cover();
    setVisible(true);
}

// Over the parent's whole area.
void QuestionPanel::cover() {
    if (const Widget* covered = parent()) {
        setPosition(-covered->margins().left, -covered->margins().top);
        setSize(covered->width(), covered->height());
    }
}

// Shown before the parent had its size (a notice at start-up), the layer
// follows it.
void QuestionPanel::onLayout() {
    cover();
}

// The panel in the middle, whatever height its text gives it.
void QuestionPanel::layoutChildren() {
    m_panel->setPosition((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

bool QuestionPanel::onKey(std::uint32_t code, const void* data) {
    if (!isVisible())
        return false;
    const WizardKeys::tKey key = WizardKeys::read(code, data);
    switch (key.key) {
    case WizardKeys::eReturn:
        if (Lwl::Button* button = highlightedButton(); button && !key.repeat)
            button->onKey(code, data); // its click
        return true;
    case WizardKeys::eEscape:
        if (!key.repeat)
            answer(asking() ? eNo : eOk);
        return true;
    case WizardKeys::eTab:
    case WizardKeys::eBackTab:
        moveHighlight(key.key == WizardKeys::eBackTab);
        return true;
    default:
        return false;
    }
}

Lwl::Button* QuestionPanel::highlightedButton() const {
    if (!isVisible())
        return nullptr;
    for (Lwl::Button* button : {m_no.get(), m_yes.get(), m_ok.get()}) {
        const std::string* focus = button->attribute("hasFocus");
        if (button->isVisible() && focus && *focus == "true")
            return button;
    }
    return nullptr;
}

void QuestionPanel::highlight(const Lwl::Button* button) {
    for (Lwl::Button* b : {m_no.get(), m_yes.get(), m_ok.get()})
        b->setAttribute("hasFocus", b == button ? "true" : "false");
}

// Left to right as drawn, wrapping at both ends.
void QuestionPanel::moveHighlight(bool backwards) {
    std::array<Lwl::Button*, 3> shown{};
    std::size_t count = 0, current = 0;
    const Lwl::Button* highlighted = highlightedButton();
    for (Lwl::Button* button : {m_no.get(), m_yes.get(), m_ok.get()})
        if (button->isVisible()) {
            if (button == highlighted)
                current = count;
            shown[count++] = button;
        }
    if (count == 0)
        return;
    highlight(shown[(current + (backwards ? count - 1 : 1)) % count]);
}

} // namespace Lumo
