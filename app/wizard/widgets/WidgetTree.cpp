/*
 * Each helper builds one kind of child of the wizard's tree in a single call: it makes the widget,
 * initialises it, adds it to the parent under its id, and returns the shared pointer so the caller
 * can keep it. A null style class becomes an empty optional, so initialise gets no class.
 */
#include "wizard/widgets/WidgetTree.h"

#include <optional>

namespace Lumo::WidgetTree {
namespace {

std::optional<std::string> classOf(const char* styleClass) {
    return styleClass ? std::optional<std::string>(styleClass) : std::nullopt;
}

} // namespace

std::shared_ptr<Lwl::Bar> addBar(Lwl::Widget& parent, const std::string& id, std::int32_t direction,
                                 const char* styleClass) {
    auto bar = std::make_shared<Lwl::Bar>();
    bar->initialise(direction, classOf(styleClass));
    parent.addChild(bar, id);
    return bar;
}

std::shared_ptr<Lwl::Label> addLabel(Lwl::Widget& parent, const std::string& id,
                                     const std::string& text, const char* styleClass) {
    auto label = std::make_shared<Lwl::Label>();
    label->initialise(text, classOf(styleClass));
    parent.addChild(label, id);
    return label;
}

std::shared_ptr<Lwl::Button> addButton(Lwl::Widget& parent, const std::string& id,
                                       const std::string& text, const char* styleClass) {
    auto button = std::make_shared<Lwl::Button>();
    button->initialise(text, classOf(styleClass));
    parent.addChild(button, id);
    return button;
}

} // namespace Lumo::WidgetTree
