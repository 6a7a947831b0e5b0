/*
 * Tests Trace, which decides by level and channel whether a message is emitted, and writes it to
 * stderr only when LUMO_DEBUG_OUTPUT is set. By default, errors and fatal messages pass and trace
 * messages do not. A trace message needs a low enough threshold and its channel enabled by exact
 * name. LUMO_TRACE checks before it formats anything, and write cuts its output to the buffer
 * size.
 */
#include "gp/Trace.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace Lumo::GP;

class TraceTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Threshold, channels and the output variable are all process-wide, so each test restores
        // them.
        Trace::setThreshold(Trace::kDefaultThreshold);
        Trace::disableAllChannels();
        unsetenv("LUMO_DEBUG_OUTPUT");
    }
};

TEST_F(TraceTest, DefaultsProduceErrorsButNoTraceMessages) {
    EXPECT_FALSE(Trace::isEnabled(Trace::eTrace, "USBDevice"));
    EXPECT_TRUE(Trace::isEnabled(Trace::eError, "DFUDevice"));
    EXPECT_TRUE(Trace::isEnabled(Trace::eFatal, nullptr));
}

TEST_F(TraceTest, TraceMessagesNeedALowThresholdAndAnEnabledChannel) {
    // Lowering the threshold to 1 is not enough on its own; the channel must be enabled as well.
    Trace::setThreshold(1);
    EXPECT_FALSE(Trace::isEnabled(Trace::eTrace, "USBDevice"));
    Trace::enableChannel("USBDevice");
    Trace::enableChannel("AAA");
    Trace::enableChannel("ZZZ");
    EXPECT_TRUE(Trace::isEnabled(Trace::eTrace, "USBDevice"));
    // Channel names match exactly, not by prefix, and a null channel is never enabled.
    EXPECT_FALSE(Trace::isEnabled(Trace::eTrace, "USBDeviceFactory"));
    EXPECT_FALSE(Trace::isEnabled(Trace::eTrace, nullptr));
    Trace::setThreshold(3);
    // At threshold 3 even error messages are suppressed.
    EXPECT_FALSE(Trace::isEnabled(Trace::eError, "DFUDevice"));
}

namespace {
int g_formatted = 0;
// Counts its calls, so the test can tell whether LUMO_TRACE evaluated its format argument.
const char* countedFormat() {
    ++g_formatted;
    return "%s";
}
} // namespace

TEST_F(TraceTest, SuppressedMessageIsNeverFormatted) {
    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    ::testing::internal::CaptureStderr();
    // The trace level is off by default, and g_formatted staying at 0 shows that the macro skipped
    // the call, arguments included.
    LUMO_TRACE(Trace::eTrace, "USBDevice", countedFormat(), "x");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_formatted, 0);
}

TEST_F(TraceTest, ErrorGoesToTheDebuggerOutputOnlyWhenPresent) {
    ::testing::internal::CaptureStderr();
    // The output variable is unset here, so nothing is written even though the error level passes.
    LUMO_TRACE(Trace::eError, "DFUDevice", "%s: Unsupported wTransferSize (%d)\n", "DFUDevice", 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    ::testing::internal::CaptureStderr();
    LUMO_TRACE(Trace::eError, "DFUDevice", "%s: Unsupported wTransferSize (%d)\n", "DFUDevice",
               8192);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "DFUDevice: Unsupported wTransferSize (8192)\n");
}

TEST_F(TraceTest, LongMessageIsCutToTheBuffer) {
    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    std::string big(5000, 'b');
    ::testing::internal::CaptureStderr();
    Trace::write("%s", big.c_str());
    // 5000 characters exceed the buffer, so one character fewer than kBufferSize arrives.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().size(), Trace::kBufferSize - 1);
}
