#pragma once
// A widget-toolkit window: a platform window class T (for the program,
// UIA::StandaloneWindow) combined with a WindowingPane. The window's events
// go to the pane first (tick, paint, size, input); what the pane leaves
// goes on to T's own handling (close requests, destruction).
#include "lwl/WindowingPane.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lumo::Lwl {

class Widget;

template <typename T> class Window : public T {
public:
    Window() : m_pane(*this) {}

    WindowingPane& pane() { return m_pane; }
    const WindowingPane& pane() const { return m_pane; }
    void setRootWidget(std::shared_ptr<Widget> root, const std::string& id) {
        m_pane.setRootWidget(std::move(root), id);
    }

    bool handleEvent(std::uint32_t type, void* data) override {
        if (m_pane.handleWindowEvent(type, data))
            return true;
        return T::handleEvent(type, data);
    }

private:
    WindowingPane m_pane;
};

} // namespace Lumo::Lwl
