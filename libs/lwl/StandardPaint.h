#pragma once
// The standard look of a widget, painted by the hooks of Bar and the text
// widgets: the background colour filled over the widget's rectangle and
// framed in the background border colour, then (in the normal mode) the
// frame "animation-index" of the style's picture over the rectangle (inset
// by the margins unless "picture-includes-margin"), moved by
// "picture-displacement" and drawn with its nine-slice borders, then the dye
// mask painted in "dye-color". Every value comes from the widget's resolved
// style record for its current states; a picture that cannot be loaded is
// left out.
#include <cstdint>
#include <functional>

namespace Lumo::Lwl {

class PaintContext;
class Widget;

class StandardPaint {
public:
    // May change the picture frame before the background picture is drawn.
    using tFrameHook = std::function<void(const Widget&, std::int32_t& frame)>;

    static void paintBackground(const Widget& widget, PaintContext& context,
                                const tFrameHook& frameHook = {});
};

} // namespace Lumo::Lwl
