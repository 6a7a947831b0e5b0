#pragma once
// A top-level window. It is the application's main window once created:
// its close request asks the application whether it may quit (event 10002),
// and its destruction quits the application. The widget toolkit's window
// derives from it and overrides handleEvent to paint and route input,
// passing what it does not handle on to StandaloneWindow::handleEvent.
#include "uia/window/IMainWindow.h"
#include "uia/window/WindowBase.h"
#include "uia/window/WindowCreateParams.h"

#include <memory>
#include <string>

namespace Lumo::UIA {

namespace DETAIL {
class StandaloneWindowImplSDL;
}

class StandaloneWindow : public WindowBase, public IMainWindow {
public:
    StandaloneWindow();
    ~StandaloneWindow() override;

    // Creates the native window (hidden; setVisible shows it). False, with
    // createError(), when it cannot be made; the window then has no native
    // window and may be created again.
    bool create(const WindowCreateParams& params);
    const std::string& createError() const { return m_createError; }
    DETAIL::StandaloneWindowImplSDL* standaloneImpl() const;

    // Destroyed: quits the application (unless it quits already). Close
    // requested: the application's answer to the quit query. Events 1300 to
    // 1399 go to the application.
    bool handleEvent(std::uint32_t type, void* data) override;

    // IMainWindow.
    void postCommand(std::uint32_t commandId) override;
    void destroyNativeWindow() override { destroy(); }
    void raise() override;

private:
    std::string m_createError;
    std::shared_ptr<bool> m_alive;
};

} // namespace Lumo::UIA
