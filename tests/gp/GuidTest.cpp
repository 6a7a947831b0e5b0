/*
 * Checks Guid parsing and printing. Only the braced, hyphenated form with exactly the right number
 * of hex digits is accepted. Letters may be in either case, and toString prints them in lower
 * case. A round trip through toString gives back an equal value.
 */
#include "gp/Guid.h"

#include <gtest/gtest.h>

using namespace Lumo::GP;

TEST(GuidTest, ParsesTheBracedFormInEitherCaseAndPrintsLowerCase) {
    auto g = Guid::parse("{A5DCBF10-6530-11d2-901F-00C04FB951ED}");
    ASSERT_TRUE(g);
    // data1 holds the first 8 hex digits, data2 and data3 hold the next two groups of 4, and data4
    // holds the last 8 bytes in order.
    EXPECT_EQ(g->data1, 0xA5DCBF10u);
    EXPECT_EQ(g->data2, 0x6530);
    EXPECT_EQ(g->data3, 0x11D2);
    EXPECT_EQ(g->data4[0], 0x90);
    EXPECT_EQ(g->data4[7], 0xED);
    EXPECT_EQ(g->toString(), "{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    EXPECT_EQ(Guid::parse(g->toString()), g);
}

TEST(GuidTest, RejectsAnythingButTheBracedForm) {
    // The bad inputs are: empty, bare braces, no braces, one digit short, one digit over, a
    // missing hyphen, a non-hex digit, and a trailing character.
    for (const char* bad :
         {"", "{}", "a5dcbf10-6530-11d2-901f-00c04fb951ed", "{a5dcbf10-6530-11d2-901f-00c04fb951e}",
          "{a5dcbf10-6530-11d2-901f-00c04fb951edd}", "{a5dcbf10-6530-11d2-901f00c04fb951ed}",
          "{g5dcbf10-6530-11d2-901f-00c04fb951ed}", "{a5dcbf10-6530-11d2-901f-00c04fb951ed}x"})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}
