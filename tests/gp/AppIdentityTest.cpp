/*
 * Checks the process-wide application identity: the four-character code packing, truncation of the
 * name at 255 bytes, and the defaults that start-up keeps when it is given no name. The identity
 * is shared global state, so the fixture resets it around every test.
 */
#include "gp/AppIdentity.h"
#include "gp/Init_GP.h"

#include <gtest/gtest.h>
#include <string>

using namespace Lumo::GP;

class AppIdentityTest : public ::testing::Test {
protected:
    // Resetting before and after each test keeps a name or code set by one test from leaking into
    // the next.
    void SetUp() override { AppIdentity::reset(); }
    void TearDown() override { AppIdentity::reset(); }
};

TEST_F(AppIdentityTest, FourCharacterCodeHasTheFirstLetterInTheTopByte) {
    // The first character lands in the highest byte and the last in the lowest, so 'Z' (0x5A in
    // ASCII) leads the value.
    EXPECT_EQ(makeFourCC("ZR7K"), 0x5A52374Bu);
    EXPECT_EQ(AppIdentity::code(), makeFourCC("????"));
}

TEST_F(AppIdentityTest, NameLongerThan255BytesKeepsItsFirst255) {
    std::string longName(300, 'x');
    // Marks the last kept byte (index 254) and the first dropped one (index 255), so the test can
    // tell where the cut falls.
    longName[254] = 'y';
    longName[255] = 'z';
    AppIdentity::setName(longName.c_str());
    EXPECT_EQ(std::string(AppIdentity::name()), longName.substr(0, 255));
    EXPECT_EQ(std::string(AppIdentity::name()).back(), 'y');
}

// The boundary case: 255 bytes is the longest name that is stored unchanged.
TEST_F(AppIdentityTest, NameOfExactly255BytesIsKeptWhole) {
    std::string name(255, 'n');
    AppIdentity::setName(name.c_str());
    EXPECT_EQ(std::string(AppIdentity::name()), name);
}

TEST_F(AppIdentityTest, StartUpWithNullNameKeepsTheDefaultName) {
    // A null name passed to start-up leaves the default name in place but still sets the code;
    // Exit_GP must follow a successful Init_GP.
    ASSERT_TRUE(Init_GP(makeFourCC("ZR7K"), nullptr));
    EXPECT_STREQ(AppIdentity::name(), "Lumo Works");
    EXPECT_EQ(AppIdentity::code(), makeFourCC("ZR7K"));
    Exit_GP();
}
