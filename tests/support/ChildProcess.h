#pragma once
// Another program a test talks to or drives (xclip, the test's selection
// peer, xdotool), started without a shell unless asked, its standard
// output collected while the test's own loop keeps turning.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ClipboardTestSupport {

class ChildProcess {
public:
    // Starts the program (found on PATH) with the arguments; input, when
    // given, is written to its standard input, which is then closed.
    ChildProcess(const std::vector<std::string>& argv, const std::string& input = {});
    // What else a program can be started with: an environment in place of
    // the test's ("NAME=value" each), and its standard error joined to the
    // output collected.
    struct tOptions {
        std::string input;
        std::optional<std::vector<std::string>> environment;
        bool withStderr = false;
    };
    ChildProcess(const std::vector<std::string>& argv, const tOptions& options);
    ~ChildProcess(); // ends it when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // Reads what it printed so far; true once it has ended.
    bool poll();
    // Reads everything it prints and waits for its end.
    void wait();
    const std::string& output() const { return m_output; }
    int exitStatus() const { return m_status; }
    void terminate();

private:
    int m_pid = -1;
    int m_stdout = -1;
    int m_status = -1;
    bool m_ended = false;
    std::string m_output;
};

} // namespace ClipboardTestSupport
