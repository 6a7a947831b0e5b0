/*
 * The constructor arms an application timer that calls tick and arms itself again until the script
 * is done. tick starts each step's command only after the previous child has exited and that
 * step's until holds. The shared alive flag, cleared by the destructor, turns any timer callback
 * still pending into a no-op.
 */
#include "support/XdotoolScript.h"

#include "support/ChildProcess.h"
#include "support/Xdotool.h"

namespace ClipboardTestSupport {

XdotoolScript::XdotoolScript(Lumo::UIA::Application& app, std::vector<Step> steps)
    : m_app(app), m_steps(std::move(steps)) {
    arm();
}

XdotoolScript::~XdotoolScript() {
    *m_alive = false;
}

bool XdotoolScript::done() const {
    return m_next >= m_steps.size() && !m_child;
}

std::string XdotoolScript::waitingOn() const {
    // Names the last started step, whose child or until check is pending.
    return m_next ? m_steps[m_next - 1].command : "start";
}

void XdotoolScript::arm() {
    std::uint64_t id = 0;
    m_app.startTimer(id, 10'000, [this, alive = m_alive] {
        if (!*alive)
            return;
        tick();
        if (!done())
            arm();
    });
}

void XdotoolScript::tick() {
    if (m_child) {
        if (!m_child->poll() || !m_steps[m_next - 1].until())
            return;
        m_child.reset();
    }
    if (m_next < m_steps.size()) {
        m_child = WindowTestSupport::startXdotool(m_steps[m_next].command);
        ++m_next;
    }
}

} // namespace ClipboardTestSupport
