/*
 * Checks that each listener given to DiagnosticListeners::add gets the notified text in the order
 * the listeners were added, each gets a copy it may change, and a removed listener gets nothing
 * more.
 */
#include "lwl/DiagnosticListeners.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Lumo::Lwl;

TEST(DiagnosticListenersTest, EveryListenerGetsTheTextInTheOrderAdded) {
    std::vector<std::string> heard;
    int first = DiagnosticListeners::add([&](std::string text) { heard.push_back("1 " + text); });
    int second = DiagnosticListeners::add([&](std::string text) {
        text += " (changed)"; // its own copy
        heard.push_back("2 " + text);
    });
    DiagnosticListeners::notify("hello");
    DiagnosticListeners::remove(first);
    DiagnosticListeners::notify("again");
    DiagnosticListeners::remove(second);
    DiagnosticListeners::notify("nobody");
    // The first entry keeps "hello" unchanged although the second listener appended to its own
    // argument, and "nobody" adds no entry because both listeners were removed by then.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"1 hello", "2 hello (changed)", "2 again (changed)"}));
}
