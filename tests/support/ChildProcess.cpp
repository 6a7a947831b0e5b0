/*
 * Starts a program with posix_spawnp, with its standard input and output on pipes, writes it the
 * whole input up front and then collects its output. m_pid is above zero only when spawning
 * succeeded, and poll, wait and terminate all check it first. Each of the three sets m_ended once
 * waitpid has reaped the child, so the child is reaped at most once. poll drains the non-blocking
 * read end and returns at once; wait switches it to blocking and reads to end of file; the
 * destructor terminates a child still running before closing the pipe.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace ClipboardTestSupport {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& input)
    : ChildProcess(argv, tOptions{input, std::nullopt, false}) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const tOptions& options) {
    const std::string& input = options.input;
    int out[2], in[2];
    // Both pipes are close-on-exec, while the dup2 actions give the child copies on 0, 1 and maybe
    // 2 without that flag. If pipe2 fails, the constructor returns with m_pid and m_stdout at -1,
    // so started() is false and the destructor closes nothing.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (options.withStderr)
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    // Builds the null-terminated char* array the spawn call takes; the pointers point into the
    // strings passed, so those strings must outlive the spawn.
    auto pointers = [](const std::vector<std::string>& strings) {
        std::vector<char*> list;
        for (const std::string& s : strings)
            list.push_back(const_cast<char*>(s.c_str()));
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> args = pointers(argv);
    std::vector<char*> environment;
    if (options.environment)
        environment = pointers(*options.environment);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(),
                     options.environment ? environment.data() : environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copies of the child's ends, so end of file on out[0] comes once the
    // child closes its output.
    close(out[1]);
    close(in[0]);
    // write may take only part of the input, hence the loop; any n <= 0 stops it early, and
    // closing in[1] then gives the child end of file.
    for (std::size_t written = 0; m_pid > 0 && written < input.size();) {
        const ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    close(in[1]);
    m_stdout = out[0];
    // With O_NONBLOCK, poll's read returns -1 once nothing is waiting, which ends its loop.
    fcntl(m_stdout, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    terminate();
    if (m_stdout >= 0)
        close(m_stdout);
}

bool ChildProcess::poll() {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(m_stdout, buffer, sizeof buffer);
        if (n > 0)
            m_output.append(buffer, std::size_t(n));
        else
            break;
    }
    if (!m_ended && m_pid > 0 && waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_ended = true;
        // m_ended is already set, so this call reads once more and does not recurse again.
        poll(); // what it wrote before it ended
    }
    // A child that never started counts as ended, so a loop waiting on poll still stops.
    return m_ended || m_pid <= 0;
}

void ChildProcess::wait() {
    if (m_pid <= 0 || m_ended)
        return;
    // Blocking reads until the program closes its output, then its end.
    fcntl(m_stdout, F_SETFL, 0);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(m_stdout, buffer, sizeof buffer);
        if (n > 0)
            m_output.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    while (waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    m_ended = true;
}

void ChildProcess::terminate() {
    if (m_pid <= 0 || m_ended)
        return;
    // waitpid blocks until the child has exited, and so does the destructor that calls this.
    kill(m_pid, SIGTERM);
    waitpid(m_pid, &m_status, 0);
    m_ended = true;
}

} // namespace ClipboardTestSupport
