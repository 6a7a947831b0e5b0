/*
 * Checks ProgressView's text. formatBar draws a 30-cell bar with the percent and byte counts into
 * a caller's buffer. The plain (non-terminal) view writes a line only when the progress reaches a
 * new tenth.
 */
#include "cli/ProgressView.h"

#include <gtest/gtest.h>
#include <string>

using Lumo::Cli::ProgressView;

TEST(ProgressViewTest, BarShowsTheShareDone) {
    char line[128];
    ProgressView::formatBar(line, sizeof line, 0, 223476);
    EXPECT_STREQ(line, "[------------------------------]   0%  0/223476 bytes");
    ProgressView::formatBar(line, sizeof line, 111738, 223476);
    EXPECT_STREQ(line, "[###############---------------]  50%  111738/223476 bytes");
    // A count past the total is shown as the total, so the line reads 100% and 223476/223476.
    ProgressView::formatBar(line, sizeof line, 300000, 223476);
    EXPECT_STREQ(line, "[##############################] 100%  223476/223476 bytes");
}

// A line each time another tenth is done, with the byte count's percent:
// blocks seldom end on a tenth.
TEST(ProgressViewTest, PlainOutputWritesOneLinePerTenth) {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ProgressView view(out, false, 1000);
    // 50 and 99 stay in the first tenth and 150 in the second. 540 skips several tenths yet prints
    // only once, and neither the repeated 1000 nor finish adds another line.
    for (std::uint32_t done : {0u, 50u, 99u, 130u, 150u, 540u, 1000u, 1000u})
        view.show(done);
    view.finish();
    fclose(out);
    EXPECT_EQ(std::string(text, size), "Downloaded 0% (0 of 1000 bytes)\n"
                                       "Downloaded 13% (130 of 1000 bytes)\n"
                                       "Downloaded 54% (540 of 1000 bytes)\n"
                                       "Downloaded 100% (1000 of 1000 bytes)\n");
    free(text);
}
