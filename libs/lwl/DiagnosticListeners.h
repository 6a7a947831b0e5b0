#pragma once
// The toolkit's list of diagnostic listeners: stylesheet and resource
// messages are handed to every listener, in the order they were added, each
// receiving its own copy of the text. With no listener the messages go
// nowhere.
#include <functional>
#include <string>

namespace Lumo::Lwl {

class DiagnosticListeners {
public:
    using tListener = std::function<void(std::string text)>;

    // Returns a token for remove().
    static int add(tListener listener);
    static void remove(int token);
    static void notify(const std::string& text);
};

} // namespace Lumo::Lwl
