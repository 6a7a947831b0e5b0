#pragma once
// Helpers of the widget tests: a stylesheet given as text and loaded into
// the toolkit's default style sheet, picture strips registered as built-in
// pictures, widgets made and initialised in one step, and a pane whose
// update pass has run.
#include "support/StyleTestSupport.h"

#include "lwl/Bar.h"
#include "lwl/Pane.h"
#include "lwl/Widget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::Lwl::Testing {

// Registers the text as the stylesheet resource of that name and loads it
// into the default style sheet.
void loadStyles(const std::string& text, const std::string& name = "widgets.txt");

// A PNG of frames stacked top to bottom, frame i filled with colours[i].
std::vector<unsigned char> stripPngBytes(std::int32_t width, std::int32_t frameHeight,
                                         const std::vector<std::uint32_t>& colours);
// A square PNG of the size whose outer ring of border pixels has one colour
// and whose centre has another (a nine-slice picture with margins border).
std::vector<unsigned char> borderedPngBytes(std::int32_t size, std::int32_t border,
                                            std::uint32_t outer, std::uint32_t inner);
// Registers a picture strip as the built-in picture of that name.
void registerStrip(const std::string& name, std::int32_t width, std::int32_t frameHeight,
                   const std::vector<std::uint32_t>& colours);

std::shared_ptr<Bar> makeBar(std::int32_t direction = Bar::eTopToBottom);
// Adds a bar child with the id and returns it.
std::shared_ptr<Bar> addBar(Widget& parent, const std::string& id,
                            std::int32_t direction = Bar::eTopToBottom);

// A pane of the size with a top-to-bottom root bar, updated once.
struct tTestTree {
    Pane pane;
    std::shared_ptr<Bar> root;

    explicit tTestTree(GP::Point size = {640, 480}, const std::string& rootId = "root");
    // Runs the update pass (as the window's tick would) and returns the
    // damage it handed over.
    GP::Region update();
};

// The rectangles of a region (its bounds for a simple one).
std::vector<GP::Rect> rectsOf(const GP::Region& region);

// Every widget of the subtree, the root first, parents before children.
std::vector<Widget*> widgetsOf(Widget& root);
// The first widget of the subtree (the root included) with the id, or null.
Widget* findWidget(Widget& root, const std::string& id);

} // namespace Lumo::Lwl::Testing
