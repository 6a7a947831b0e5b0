#pragma once
// xdotool commands run one after another while the program's loop turns,
// each started once the program has done what the one before should have
// made it do. A drag runs in a loop of its own until the release, so the
// commands are started from a timer of the application, which also fires
// inside that loop.
#include "uia/application/Application.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ClipboardTestSupport {

class ChildProcess;

class XdotoolScript {
public:
    struct Step {
        std::string command; // xdotool's arguments (shell words)
        std::function<bool()> until = [] { return true; };
    };

    XdotoolScript(Lumo::UIA::Application& app, std::vector<Step> steps);
    ~XdotoolScript();
    XdotoolScript(const XdotoolScript&) = delete;
    XdotoolScript& operator=(const XdotoolScript&) = delete;

    bool done() const;
    // The command the script waits on (for failure messages).
    std::string waitingOn() const;

private:
    void arm();
    void tick();

    Lumo::UIA::Application& m_app;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    std::unique_ptr<ChildProcess> m_child;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ClipboardTestSupport
