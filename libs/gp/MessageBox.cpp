/*
 * Turns a button-set number and a default answer into a request. It shows the request with the
 * first presenter that is set: the replaceable one, then the platform's, then stderr. It maps the
 * returned button index back to an answer number. Both presenters live under one mutex.
 */
#include "gp/MessageBox.h"

#include "gp/AppIdentity.h"

#include <cstdio>
#include <mutex>

namespace Lumo::GP {
namespace {

std::mutex g_presenterLock;
MessageBox::Presenter g_presenter;
MessageBox::Presenter g_platformPresenter;

struct ButtonSet {
    std::vector<MessageBox::eAnswer> buttons;
    // The search starts at index 1 because 0 is also the fallback. A default answer that matches
    // no button selects the first one, as eNoDefault does.
    std::size_t defaultFor(int answer) const {
        for (std::size_t i = 1; i < buttons.size(); ++i)
            if (buttons[i] == answer)
                return i;
        return 0;
    }
};

// Each set lists its buttons as answers in display order. An unknown number gives OK alone.
ButtonSet buttonSet(int set) {
    using M = MessageBox;
    switch (set) {
    case 1:
        return {{M::eOk, M::eCancel}};
    case 2:
        return {{M::eYes, M::eNo}};
    case 3:
        return {{M::eYes, M::eNo, M::eCancel}};
    case 4:
        return {{M::eRetry, M::eCancel}};
    case 5:
        return {{M::eAbort, M::eRetry, M::eIgnore}};
    default:
        return {{M::eOk}};
    }
}

} // namespace

MessageBox::tRequest MessageBox::makeRequest(const char* text, std::size_t length, int set,
                                             int defaultAnswer, int icon, const char* caption) {
    ButtonSet buttons = buttonSet(set);
    tRequest request;
    if (text)
        request.text.assign(text, length);
    // A null caption is replaced by the application name, so presenters always get a caption.
    request.caption = caption ? caption : AppIdentity::name();
    request.defaultButton = buttons.defaultFor(defaultAnswer);
    request.buttons = std::move(buttons.buttons);
    request.icon = icon;
    return request;
}

// Example: set 2 (Yes, No) closed with -1 has no Cancel and gives eOk. Index 1 gives eNo.
int MessageBox::answerFor(const tRequest& request, int chosen) {
    if (chosen < 0) {
        // Closing the box counts as Cancel where there is one.
        for (eAnswer a : request.buttons)
            if (a == eCancel)
                return eCancel;
        return eOk;
    }
    // An index past the last button counts as OK.
    if (static_cast<std::size_t>(chosen) >= request.buttons.size())
        return eOk;
    return request.buttons[static_cast<std::size_t>(chosen)];
}

void MessageBox::setPresenter(Presenter presenter) {
    std::lock_guard lock(g_presenterLock);
    g_presenter = std::move(presenter);
}

void MessageBox::setPlatformPresenter(Presenter presenter) {
    std::lock_guard lock(g_presenterLock);
    g_platformPresenter = std::move(presenter);
}

int MessageBox::presentOnStderr(const tRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    // Returning the default index lets answerFor turn it into an answer. Example: set 3 with
    // default eCancel gives index 2, which maps back to eCancel.
    return static_cast<int>(request.defaultButton);
}

int MessageBox::present(const tRequest& request) {
    Presenter presenter;
    {
        std::lock_guard lock(g_presenterLock);
        // The presenter is copied out of the lock before it is called, so a box that blocks does
        // not hold the mutex. A presenter that calls setPresenter does not deadlock either.
        presenter = g_presenter ? g_presenter : g_platformPresenter;
    }
    int chosen = presenter ? presenter(request) : presentOnStderr(request);
    return answerFor(request, chosen);
}

int ShowMessageBox(const char* text, std::size_t length, int buttonSet, int defaultAnswer, int icon,
                   const char* caption) {
    return MessageBox::present(
        MessageBox::makeRequest(text, length, buttonSet, defaultAnswer, icon, caption));
}

} // namespace Lumo::GP
