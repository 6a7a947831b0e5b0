/*
 * Builds a plain-text report of the wizard's widgets and writes it to a file only when it changes.
 * describe walks the main widget, its about layer and its question layer, emitting one key=value
 * line each through small helpers that escape text, fetch attributes and scale rectangles. update
 * compares the result with the last text written and replaces the file through a temporary sibling
 * and a rename.
 */
#include "wizard/WizardStateReport.h"

#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/MultilineLabel.h"
#include "lwl/TextPainter.h"
#include "uia/font/Font.h"
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Lumo {
namespace {

// A backslash becomes two and a line break becomes backslash-n, so a value never spans lines and a
// literal backslash-n in the text stays distinct from a break.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// A missing attribute is reported as an empty value rather than left out.
std::string attribute(const Lwl::Widget& widget, const char* name) {
    const std::string* value = widget.attribute(name);
    return value ? *value : std::string();
}

// The widget's rectangle in window pixels at the scale (widgets lay out in
// scale-1 pixels).
std::string rect(const Lwl::Widget& widget, std::int32_t scale) {
    const GP::Rect r = widget.absoluteRect();
    std::ostringstream out;
    // Left, top, width and height, each multiplied by the scale: a widget at 10,20 sized 100x30
    // reports 20,40,200,60 at scale 2.
    out << r.left * scale << "," << r.top * scale << "," << (r.right - r.left) * scale << ","
        << (r.bottom - r.top) * scale;
    return out.str();
}

void button(std::ostream& out, const char* key, const Lwl::Button& b, std::int32_t scale) {
    // The flags are streamed without boolalpha, so they read 1 or 0; hasFocus is the button's
    // attribute text.
    out << key << "Text=" << escaped(b.text()) << "\n"
        << key << "Visible=" << b.isVisible() << "\n"
        << key << "HasFocus=" << attribute(b, "hasFocus") << "\n"
        << key << "Rect=" << rect(b, scale) << "\n";
}

// The text of a label and the pixels its line leaves free (negative: the
// text is cut), or no width when the label has no font to measure with.
void label(std::ostream& out, const std::string& key, const Lwl::Label& l) {
    out << key << "=" << escaped(l.text()) << "\n" << key << "Spare=";
    // Spare is the inner width minus the text's width: a 200-pixel label with 10-pixel margins on
    // each side and 150 pixels of text gives 30; without a font nothing follows "Spare=".
    if (UIA::Font* font = l.getFont())
        out << l.width() - l.margins().left - l.margins().right - font->textWidth(l.text());
    out << "\n";
}

// The question or notice shown: its text, how it was broken into lines and
// the widest of them as drawn at the scale (spaces at a line's end, which
// may hang past the width, left out), and its buttons, which the tests press
// like the wizard's.
void question(std::ostream& out, const QuestionPanel& q, std::int32_t scale) {
    const bool open = q.isVisible();
    std::size_t lines = 0;
    std::int32_t widest = 0;
    if (open) {
        const Lwl::MultilineLabel& text = q.textLabel();
        // Lines and widths are measured only while the panel is open; a closed one reports 0 lines
        // and a widest line of 0.
        const auto painted = text.paintedLines(float(scale));
        lines = painted.size();
        if (UIA::Font* font = Lwl::TextPainter::fontOf(text, float(scale)))
            for (const auto& line : painted) {
                // A line of only blanks gives npos here and counts as width 0.
                const std::size_t end = line.text.find_last_not_of(" \t");
                const std::string shown =
                    end == std::string::npos ? std::string() : line.text.substr(0, end + 1);
                widest = std::max(widest, font->textWidth(shown));
            }
    }
    // Empty when closed, otherwise chosen by whether the front entry is a question.
    const char* kind = !open ? "" : q.asking() ? "question" : "notice";
    out << "questionVisible=" << open << "\n"
        << "questionKind=" << kind << "\n"
        << "questionText=" << escaped(q.text()) << "\n"
        << "questionWaiting=" << q.waiting() << "\n"
        << "questionRect=" << rect(q, scale) << "\n"
        << "questionPanelRect=" << rect(q.panel(), scale) << "\n"
        << "questionTextRect=" << rect(q.textLabel(), scale) << "\n"
        << "questionLines=" << lines << "\n"
        << "questionWidestLine=" << widest << "\n";
    button(out, "questionYes", q.yesButton(), scale);
    button(out, "questionNo", q.noButton(), scale);
    button(out, "questionOk", q.okButton(), scale);
}

} // namespace

std::string WizardStateReport::describe(const UpdateWizardMainWidget& w, const tExtras& extras) {
    std::ostringstream out;
    // The keys come in a fixed order, so two reports are equal exactly when every value is, which
    // is what update's comparison depends on.
    out << "screen=" << UpdateWizardMainWidget::screenName(w.state()) << "\n"
        << "state=" << w.state() << "\n"
        << "updateResult=" << w.updateResult() << "\n"
        << "rebootPolls=" << w.rebootPolls() << "\n"
        << "closing=" << w.closing() << "\n"
        << "busy=" << extras.busy << "\n"
        << "operations=" << extras.operations << "\n"
        << "raised=" << extras.raised << "\n"
        << "screenshots=" << extras.screenshots << "\n"
        << "transferred=" << extras.transferred << "\n"
        << "imageSize=" << extras.imageSize << "\n"
        << "message=" << escaped(w.message()) << "\n"
        << "firmwareFile=" << escaped(w.firmwareFile()) << "\n"
        << "infoBackground=" << attribute(w.infoPanel(), "background") << "\n"
        << "infoIcon=" << attribute(w.infoIcon(), "icon") << "\n"
        << "infoIconVisible=" << w.infoIcon().isVisible() << "\n"
        << "infoPanelRect=" << rect(w.infoPanel(), extras.scale) << "\n";
    button(out, "action", w.actionButton(), extras.scale);
    button(out, "quit", w.quitButton(), extras.scale);
    out << "aboutButtonRect=" << rect(w.aboutButton(), extras.scale) << "\n"
        << "newest=" << escaped(w.newestValue().text()) << "\n"
        << "installed=" << escaped(w.installedValue().text()) << "\n"
        << "installedState=" << attribute(w.installedValue(), "state") << "\n"
        << "installedRect=" << rect(w.installedValue(), extras.scale) << "\n"
        << "serial=" << escaped(w.serialValue().text()) << "\n"
        << "veilVisible=" << w.deviceImageVeil().isVisible() << "\n"
        << "wheelVisible=" << w.wheel().isVisible() << "\n"
        << "wheelRunning=" << w.wheel().running() << "\n"
        << "wheelStep=" << attribute(w.wheel(), "step") << "\n"
        << "wheelRect=" << rect(w.wheel(), extras.scale) << "\n"
        << "aboutVisible=" << w.overlay().isVisible() << "\n"
        << "aboutRect=" << rect(w.overlay(), extras.scale) << "\n"
        << "aboutPanelRect=" << rect(w.overlayPanel(), extras.scale) << "\n"
        << "aboutTitle=" << escaped(w.aboutTitle().text()) << "\n";
    label(out, "aboutVersion", w.aboutVersion());
    // Contributor lines are numbered from 1: aboutLine1, aboutLine2 and so on.
    for (std::size_t i = 0; i < w.contributorsLines(); ++i)
        label(out, "aboutLine" + std::to_string(i + 1), w.aboutContributorsLine(i));
    question(out, w.questions(), extras.scale);
    return out.str();
}

void WizardStateReport::update(const UpdateWizardMainWidget& wizard, const tExtras& extras) {
    std::string text = describe(wizard, extras);
    if (text == m_last)
        return;
    // Written beside the target so that the rename replaces the file in one step on the same file
    // system.
    const std::string temporary = m_path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file)
            return; // tried again at the next change
    }
    // m_last changes only after a successful rename, so a failed write or rename keeps the old
    // text for comparison and the next call tries again.
    if (std::rename(temporary.c_str(), m_path.c_str()) == 0)
        m_last = std::move(text);
}

} // namespace Lumo
