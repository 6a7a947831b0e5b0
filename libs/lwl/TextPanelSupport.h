#pragma once
// What Button and Label share through TextPanel<T>: their paint hook (the
// background, then the text in the rectangle inset by the margins) and
// their automatic size (the size of the text plus the margins).
#include <string>

namespace Lumo::Lwl {

class PaintContext;
class TextPainter;
class Widget;

namespace DETAIL {

void paintTextPanel(const Widget& widget, const TextPainter& painter, const std::string& text,
                    PaintContext& context);
// Sizes the widget to its text (within its maximum size) while it is
// attached to a pane.
void sizeToText(Widget& widget, const std::string& text);

} // namespace DETAIL
} // namespace Lumo::Lwl
