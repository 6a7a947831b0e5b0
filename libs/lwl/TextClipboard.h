#pragma once
// Where the panes of the toolkit put text on the clipboard and read it back.
// The platform's clipboard installs its two functions here; until it does
// (and in programs without one) a store inside the process stands in, so
// text copied in one pane can be pasted in another.
#include <functional>
#include <string>

namespace Lumo::Lwl {

class TextClipboard {
public:
    using tSetter = std::function<void(const std::string& text)>;
    using tGetter = std::function<std::string()>;

    // Installs the platform's functions; empty functions bring the store
    // inside the process back.
    static void install(tSetter setter, tGetter getter);
    static void setText(const std::string& text);
    static std::string text();
};

} // namespace Lumo::Lwl
