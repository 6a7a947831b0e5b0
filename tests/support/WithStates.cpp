/*
 * Removes a state-overriding view from the widget manager's cache and the default style sheet's
 * cache, both keyed by its address, when it is destroyed.
 */
#include "support/WithStates.h"

#include "lwl/ManagerContainer.h"
#include "lwl/style/StyleSheet.h"

namespace Lumo::Lwl::Testing {

WithStates::WithStates(const IStyledWidget& widget, std::uint32_t states)
    : m_widget(widget), m_states(states) {}

WithStates::~WithStates() {
    // Without a manager instance there is nothing to forget.
    if (ManagerContainer* manager = ManagerContainer::instance()) {
        manager->forgetWidget(*this);
        manager->defaultStyleSheet().forgetWidget(*this);
    }
}

} // namespace Lumo::Lwl::Testing
