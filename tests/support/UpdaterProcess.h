#pragma once
// The real vq4-updater, started for a test on the test's X server: its
// widget state as the program reports it (--state-file), clicks on its
// widgets with xdotool, its window's id, its screenshot and its end.
#include "uia/picture/Picture.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace UpdaterTesting {

using State = std::map<std::string, std::string>;

// The value of a key, or empty.
std::string get(const State& state, const std::string& key);

struct tRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class UpdaterProcess {
public:
    // Where the program runs: its working folder (empty: the test's) and its
    // XDG_DATA_HOME (empty: a fresh folder of its own, so that a skin the
    // user keeps there never changes what a test sees).
    struct tPlace {
        std::string workingFolder;
        std::string dataHome;
    };

    // Starts the program with the arguments, a state file and a time scale
    // (LUMO_TIME_SCALE); every process gets an instance key of its own
    // unless one is given.
    explicit UpdaterProcess(std::vector<std::string> arguments, double timeScale = 0.01,
                            std::optional<std::string> instanceKey = std::nullopt,
                            const tPlace& place = {});
    // Ends the program if it still runs.
    ~UpdaterProcess();
    UpdaterProcess(const UpdaterProcess&) = delete;
    UpdaterProcess& operator=(const UpdaterProcess&) = delete;

    // The last state the program wrote (empty before the first).
    State state() const;
    std::string value(const std::string& key) const;
    // Polls the state until the condition holds (true) or the program ends
    // or a minute passes (false).
    bool waitFor(const std::function<bool(const State&)>& condition);
    // The screen is entered and no device operation runs.
    bool waitForScreen(const std::string& screen);
    // The window's X11 id (waits for it); 0 when it never came.
    unsigned long window();
    // A left click in the middle of the widget whose rectangle the state
    // names ("actionRect", ...).
    bool click(const std::string& rectKey);
    bool moveTo(int x, int y);
    // Gives the window the keyboard focus and presses the keys, in xdotool's
    // names ("Return", "shift+Tab", several separated by spaces).
    bool key(const std::string& keys);
    static tRect rect(const State& state, const std::string& key);

    // Waits for the program's end (at most a minute); its exit code, or
    // nothing when it did not end (it is killed then).
    std::optional<int> waitForExit();
    bool running();
    pid_t pid() const { return m_pid; }
    // The process's runtime directory, when it shares no instance key.
    const std::string& runtimeDirectory() const { return m_folder; }
    const std::string& stderrPath() const { return m_stderr; }
    std::string stderrText() const;

    // A PNG file written by the program, decoded.
    static std::unique_ptr<Lumo::UIA::Picture> loadPicture(const std::string& path);
    // A fresh file name in the test's own folder.
    std::string temporaryPath(const std::string& name) const;

private:
    std::string m_folder;
    std::string m_statePath;
    std::string m_stderr;
    pid_t m_pid = -1;
    std::optional<int> m_exit;
    unsigned long m_window = 0;
    std::optional<std::pair<int, int>> m_pointer;
};

} // namespace UpdaterTesting
