#pragma once
// Anything that receives events: the application and every window.
#include <cstdint>

namespace Lumo::UIA {

class EventTarget {
public:
    virtual ~EventTarget() = default;
    // Delivers an event at once; true when it was handled.
    virtual bool sendEvent(std::uint32_t type, void* data) { return handleEvent(type, data); }
    // Delivers a two-argument notification to onNotification.
    virtual void forwardNotification(int code, void* data) { onNotification(code, data); }
    virtual bool handleEvent(std::uint32_t /*type*/, void* /*data*/) { return false; }
    virtual void onNotification(int /*code*/, void* /*data*/) {}
};

} // namespace Lumo::UIA
