/*
 * Decides what a later instance hands over and checks it again where the first instance receives
 * it. handOverFor picks the open-document code for an existing path, made absolute, else the
 * open-URL code for UTF-8 text passing matchesUrlPattern; deliver repeats the length, existence
 * and URL checks before sending the event to the registered module's application.
 */
#include "uia/application/SingleInstanceGuard.h"

#include "gp/Utf.h"
#include "uia/application/AppModule.h"
#include "uia/application/Application.h"
#include "uia/loop/EventTypes.h"
#include "uia/loop/InteractionMode.h"
#include "uia/window/IMainWindow.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace Lumo::UIA {
namespace {

namespace fs = std::filesystem;

// The text is valid UTF-8 when GP::Utf::toUtf32 converts it without a GP::ConversionError.
bool isUtf8(const std::string& text) {
    try {
        GP::Utf::toUtf32(text);
        return true;
    } catch (const GP::ConversionError&) {
        return false;
    }
}

// File-system errors count as absent, and an empty path is never looked up.
bool existsOnDisk(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(fs::path(path), error);
}

} // namespace

bool isOtherInstanceRunning(const std::string& key, int mode) {
    return SingleInstanceGuard::isOtherInstanceRunning(key, mode);
}

bool SingleInstanceGuard::matchesUrlPattern(const std::string& text) {
    // Scheme, authority, path and query take any characters but their
    // delimiters, and each may be empty or absent, so every text up to its
    // first '#' matches. The fragment runs from there to the end, and its
    // "." takes anything but a line break.
    const std::size_t fragment = text.find('#');
    // For "a#b" this is true and for "a#b\nc" false; "a\nb" is true because its break stands
    // before any '#'.
    return fragment == std::string::npos ||
           text.find_first_of("\r\n", fragment) == std::string::npos;
}

std::optional<SingleInstanceGuard::tHandOver>
SingleInstanceGuard::handOverFor(const std::string& argument) {
    if (argument.empty() || argument.size() > kMaxText)
        return std::nullopt;
    if (existsOnDisk(argument)) {
        std::error_code error;
        std::string absolute = fs::absolute(fs::path(argument), error).string();
        if (error)
            absolute = argument;
        // Prefixing the working directory can push a path that fitted over kMaxText.
        if (absolute.size() > kMaxText)
            return std::nullopt;
        return tHandOver{kOpenDocument, absolute};
    }
    if (isUtf8(argument) && matchesUrlPattern(argument))
        return tHandOver{kOpenUrl, argument};
    return std::nullopt;
}

bool SingleInstanceGuard::deliver(std::uint32_t code, const std::string& text) {
    AppModule* module = AppModule::registered();
    auto* application = module ? dynamic_cast<Application*>(module->application()) : nullptr;
    if (!application)
        return false;
    // Raising needs no text and ignores the interaction mode; it gives false without a main
    // window.
    if (code == kRaiseWindow) {
        if (IMainWindow* window = application->mainWindow()) {
            window->raise();
            return true;
        }
        return false;
    }
    if (!InteractionMode::acceptsHandOvers() || text.empty() || text.size() > kMaxText)
        return false;
    // sendEvent takes a non-const pointer, so the event gets a copy.
    std::string data = text;
    // A path that vanished since the other instance checked it is refused.
    if (code == kOpenDocument && existsOnDisk(text))
        return application->sendEvent(Events::kOpenDocument, &data);
    if (code == kOpenUrl && isUtf8(text) && matchesUrlPattern(text))
        return application->sendEvent(Events::kOpenUrl, &data);
    return false;
}

std::vector<std::string> SingleInstanceGuard::commandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        // Arguments are NUL-terminated, so "a\0\0b\0" gives "a", "" and "b", with no empty entry
        // after the last NUL.
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

} // namespace Lumo::UIA
