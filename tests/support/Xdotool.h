#pragma once
// How every test runs xdotool: its arguments are shell words (quoted text to
// type, several commands chained in one call), so it runs under sh -c, as
// a child process whose output the test can read.
#include "support/ChildProcess.h"

#include <memory>
#include <string>

namespace WindowTestSupport {

// Starts xdotool with the arguments and returns at once, for steps that
// run while the test's loop keeps turning.
std::unique_ptr<ClipboardTestSupport::ChildProcess> startXdotool(const std::string& arguments);
// Runs xdotool with the arguments until it ends; true on success.
bool xdotool(const std::string& arguments);
// Runs xdotool with the arguments until it ends and returns what it printed
// (its complaints are dropped: a search that finds nothing says so).
std::string xdotoolOutput(const std::string& arguments);
// xdotool's words that move the pointer to the window's point and wait until
// it is there.
std::string mouseMoveTo(unsigned long window, int x, int y);

} // namespace WindowTestSupport
