/*
 * Exercises Log, whose format turns a channel and a message into one output line or into nothing.
 * A leading "+" shows the channel at all times: the sign is dropped and "channel: " is prefixed. A
 * null, empty or bare "+" channel gives the message alone. Other channels stay hidden unless the
 * filter is on and the channel was enabled. write sends the formatted line to stderr only when
 * LUMO_DEBUG_OUTPUT is set.
 */
#include "gp/Log.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace Lumo::GP;

TEST(LogTest, ChannelRulesDecideWhatIsEmittedAndHowItReads) {
    const struct {
        const char* channel;
        const char* message;
        const char* expected; // null: suppressed
    } cases[] = {
        {"+GP.VolumeInfo.rescanInternal", "DriveType DRIVE_NO_ROOT_DIR detected!?!",
         "GP.VolumeInfo.rescanInternal: DriveType DRIVE_NO_ROOT_DIR detected!?!\n"},
        {nullptr, "plain", "plain\n"},
        {"", "plain", "plain\n"},
        {"+", "bare sign", "bare sign\n"},
        {"GP.Other", "hidden", nullptr},
        {"-GP.Other", "hidden", nullptr},
    };
    for (const auto& c : cases) {
        // format takes the message length as an argument instead of reading up to a terminator.
        auto line = Log::format(c.channel, c.message, std::strlen(c.message));
        if (c.expected) {
            ASSERT_TRUE(line) << c.channel;
            EXPECT_EQ(*line, c.expected);
        } else {
            EXPECT_FALSE(line) << c.channel;
        }
    }
}

TEST(LogTest, FilterEnablesListedChannelsUntilTheSetIsCleared) {
    Log::setFilter(true);
    Log::enableChannel("-GP.Other");
    auto line = Log::format("-GP.Other", "shown", 5);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "GP.Other: shown\n");
    // clearChannels empties the enabled set while the filter stays on, so the same channel is
    // hidden again. setFilter(false) afterwards puts the default back for later tests.
    Log::clearChannels();
    EXPECT_FALSE(Log::format("-GP.Other", "shown", 5));
    Log::setFilter(false);
}

TEST(LogTest, WritesToTheDebuggerOutputOnlyWhenOneIsPresent) {
    // The variable is unset first so the quiet case does not depend on the caller's environment.
    // It is unset again at the end.
    unsetenv("LUMO_DEBUG_OUTPUT");
    ::testing::internal::CaptureStderr();
    Log::write("+Chan", "quiet", 5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    ::testing::internal::CaptureStderr();
    Log::write("+Chan", "heard", 5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Chan: heard\n");
    unsetenv("LUMO_DEBUG_OUTPUT");
}
