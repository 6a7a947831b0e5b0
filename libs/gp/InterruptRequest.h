#pragma once
// The one place that catches the signals asking a program to stop, shared by
// the command-line updater and the desktop program: a firmware transfer must
// never be cut by them. While an InterruptRequest exists (one at a time),
// SIGINT, SIGTERM and SIGHUP only record a request that the program takes
// when it suits it. SIGINT (Ctrl-C) is an interrupt, which a program may
// answer with a question, as a window does on close; SIGTERM (a session or
// service manager, kill) and SIGHUP (the terminal closed, the SSH session
// lost) are stop requests that need no answer: a running transfer finishes,
// then the program ends with the result it got.
//
// A program that waits for other things as well watches wakeFd(), which
// becomes readable when a signal arrives (a self-pipe: the handler does
// nothing that is not async-signal-safe).
namespace Lumo::GP {

class InterruptRequest {
public:
    // Installs the handlers; the previous ones come back on destruction.
    InterruptRequest();
    ~InterruptRequest();
    InterruptRequest(const InterruptRequest&) = delete;
    InterruptRequest& operator=(const InterruptRequest&) = delete;

    enum eKind { eNone, eInterrupt, eTerminate };
    // The request received since the last call, once; a stop request is not
    // lost to an interrupt that follows it. Any thread.
    eKind take();
    // Readable while a signal has arrived that take() has not consumed;
    // -1 when the pipe could not be made (take() still works).
    int wakeFd() const;
};

} // namespace Lumo::GP
