/*
 * Shows a message-box request as an SDL message box, or writes it to stderr when neither DISPLAY
 * nor WAYLAND_DISPLAY is set or SDL cannot show the box. Each request button becomes an SDL button
 * whose id is its index, so the value returned is the index of the chosen button.
 */
#include "uia/window/sdl/MessageBoxPresenterSDL.h"

#include <SDL.h>
#include <cstdlib>

namespace Lumo::UIA::DETAIL {
namespace {

using GP::MessageBox;

const char* buttonText(MessageBox::eAnswer a) {
    switch (a) {
    case MessageBox::eCancel:
        return "Cancel";
    case MessageBox::eYes:
        return "Yes";
    case MessageBox::eNo:
        return "No";
    case MessageBox::eAbort:
        return "Abort";
    case MessageBox::eRetry:
        return "Retry";
    case MessageBox::eIgnore:
        return "Ignore";
    default:
        // Any answer not listed above gets the label OK.
        return "OK";
    }
}

Uint32 iconFlags(int icon) {
    switch (icon) {
    case MessageBox::eError:
        return SDL_MESSAGEBOX_ERROR;
    case MessageBox::eWarning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBox::eQuestion:
    case MessageBox::eInformation:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        // An unknown icon adds no icon flag, so SDL shows the box without one.
        return 0;
    }
}

bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

} // namespace

int presentMessageBoxSDL(const MessageBox::tRequest& request) {
    if (!haveDisplay())
        return MessageBox::presentOnStderr(request);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < request.buttons.size(); ++i) {
        Uint32 flags = 0;
        // The Return key picks the button whose index equals defaultButton; an out-of-range index
        // leaves Return with no button.
        if (i == request.defaultButton)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Every Cancel button is marked for Escape, so a request with two Cancel buttons marks
        // both.
        if (request.buttons[i] == MessageBox::eCancel)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, static_cast<int>(i), buttonText(request.buttons[i])});
    }
    SDL_MessageBoxData data{};
    data.flags = iconFlags(request.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // The pointers borrow the request's strings, which outlive the blocking SDL_ShowMessageBox
    // call.
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0)
        return MessageBox::presentOnStderr(request);
    return chosen;
}

} // namespace Lumo::UIA::DETAIL
