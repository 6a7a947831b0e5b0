#pragma once
// A text broken into lines to fit its width, drawn line by line from the
// top, aligned horizontally and (without automatic height) vertically.
// With automatic height the label is as high as its lines, up to its
// maximum height. Where the lines do not all fit (without automatic height,
// or at that maximum), a line after which the next one would not end inside
// the label is drawn with ".." appended, and painting stops there.
#include "gp/Rect.h"
#include "lwl/MultilineText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo::Lwl {

class MultilineLabel : public DETAIL::MultilineText {
public:
    // One line as painting draws it: its text and its band (widget
    // coordinates).
    struct tPaintedLine {
        std::string text;
        GP::Rect band;
    };

    InternedName typeName() const override;
    void updateStyle() override;
    void wrap() override;
    void paint(PaintContext& context) override;

    void setAutoHeight(bool on);
    bool autoHeight() const { return m_autoHeight; }
    std::uint32_t horizontalAlignment() const { return m_horizontalAlignment; }
    std::uint32_t verticalAlignment() const { return m_verticalAlignment; }
    // The height of one line: the font's line height at the scale (in pane
    // pixels, rounded) plus the line spacing.
    std::int32_t lineStep(float scale) const;
    // The lines painting draws at the scale, in order.
    std::vector<tPaintedLine> paintedLines(float scale) const;

private:
    bool m_autoHeight = false;
    std::uint32_t m_horizontalAlignment = 0x1000;
    std::uint32_t m_verticalAlignment = 0x100;
};

} // namespace Lumo::Lwl
