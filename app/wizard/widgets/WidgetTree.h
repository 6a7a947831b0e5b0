#pragma once
// A child added to a widget of the wizard's tree in one call: made,
// initialised (with its style class when one is given) and added under its
// id. The wizard and its about panel build their trees with them.
#include "lwl/Bar.h"
#include "lwl/Button.h"
#include "lwl/Label.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lumo::WidgetTree {

std::shared_ptr<Lwl::Bar> addBar(Lwl::Widget& parent, const std::string& id, std::int32_t direction,
                                 const char* styleClass = nullptr);
std::shared_ptr<Lwl::Label> addLabel(Lwl::Widget& parent, const std::string& id,
                                     const std::string& text, const char* styleClass = nullptr);
std::shared_ptr<Lwl::Button> addButton(Lwl::Widget& parent, const std::string& id,
                                       const std::string& text, const char* styleClass = nullptr);

} // namespace Lumo::WidgetTree
