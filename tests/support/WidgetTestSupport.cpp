/*
 * Builds widget-test fixtures: stylesheets and generated PNG pictures registered as named
 * resources, bars made and initialised in one call, and a pane with a root bar whose update
 * returns only that pass's damage. Pictures are drawn pixel by pixel into a Picture and then
 * encoded by pngOf. Widget trees are flattened depth first and searched by id in that order.
 */
#include "support/WidgetTestSupport.h"

#include "lwl/ManagerContainer.h"
#include "uia/picture/Picture.h"

#include <stdexcept>

namespace Lumo::Lwl::Testing {

void loadStyles(const std::string& text, const std::string& name) {
    // The resource is registered before the manager is pointed at its name.
    registerResource("STYLESHEET", name, std::vector<unsigned char>(text.begin(), text.end()));
    ManagerContainer* manager = ManagerContainer::instance();
    if (!manager)
        throw std::runtime_error("the toolkit is not started");
    manager->setStylesheetName(name);
}

std::vector<unsigned char> stripPngBytes(std::int32_t width, std::int32_t frameHeight,
                                         const std::vector<std::uint32_t>& colours) {
    UIA::Picture picture;
    // The picture is width wide and frameHeight times the number of colours tall. Width 4,
    // frameHeight 2 and three colours give 4 by 6, with frame 1 covering rows 2 and 3.
    if (!picture.resize(width, frameHeight * std::int32_t(colours.size())))
        throw std::runtime_error("fixture picture");
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::int32_t y = 0; y < frameHeight; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                picture.setPixel(x, std::int32_t(i) * frameHeight + y, colours[i]);
    return pngOf(picture);
}

std::vector<unsigned char> borderedPngBytes(std::int32_t size, std::int32_t border,
                                            std::uint32_t outer, std::uint32_t inner) {
    UIA::Picture picture;
    if (!picture.resize(size, size))
        throw std::runtime_error("fixture picture");
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            // With size 5 and border 1, the ring where x or y is 0 or 4 takes outer and the 3 by 3
            // centre takes inner. A border of 0 leaves every pixel inner.
            const bool edge = x < border || y < border || x >= size - border || y >= size - border;
            picture.setPixel(x, y, edge ? outer : inner);
        }
    return pngOf(picture);
}

void registerStrip(const std::string& name, std::int32_t width, std::int32_t frameHeight,
                   const std::vector<std::uint32_t>& colours) {
    registerResource("PICTURE", name, stripPngBytes(width, frameHeight, colours));
}

std::shared_ptr<Bar> makeBar(std::int32_t direction) {
    auto bar = std::make_shared<Bar>();
    bar->initialise(direction);
    return bar;
}

std::shared_ptr<Bar> addBar(Widget& parent, const std::string& id, std::int32_t direction) {
    auto bar = makeBar(direction);
    parent.addChild(bar, id);
    return bar;
}

tTestTree::tTestTree(GP::Point size, const std::string& rootId) : root(makeBar()) {
    pane.setSize(size);
    pane.setRootWidget(root, rootId);
}

GP::Region tTestTree::update() {
    // Damage left from earlier changes is dropped first and cleared again after reading, so each
    // call reports only its own pass.
    pane.clearPendingDamage();
    pane.update();
    GP::Region damage = pane.pendingDamage();
    pane.clearPendingDamage();
    return damage;
}

std::vector<GP::Rect> rectsOf(const GP::Region& region) {
    if (region.isSimple())
        return {region.bounds()};
    return {region.begin(), region.end()};
}

std::vector<Widget*> widgetsOf(Widget& root) {
    std::vector<Widget*> widgets{&root};
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        // Depth first: the children go right after their parent.
        std::vector<Widget*> children;
        for (const auto& child : widgets[i]->children())
            children.push_back(child.get());
        // Inserting the children right after index i makes the loop visit them next. For root A
        // with children B and C, where B has child D, the list grows to A, B, C and then A, B, D,
        // C.
        widgets.insert(widgets.begin() + std::ptrdiff_t(i) + 1, children.begin(), children.end());
    }
    return widgets;
}

Widget* findWidget(Widget& root, const std::string& id) {
    for (Widget* widget : widgetsOf(root))
        if (widget->id().str() == id)
            return widget;
    return nullptr;
}

} // namespace Lumo::Lwl::Testing
