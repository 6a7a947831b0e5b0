/*
 * Tests the toolkit's start-up and shutdown pair. Init_Lwl creates the ManagerContainer singleton
 * in undecided resource mode and takes one use of the region node pool. Exit_Lwl gives both back
 * and may be called twice. A second Init_Lwl without an exit in between is reported and ends the
 * process.
 */
#include "lwl/Init_Lwl.h"
#include "gp/MessageBox.h"
#include "gp/region/RegionNodePool.h"
#include "lwl/ManagerContainer.h"
#include "lwl/style/StyleValue.h"
#include "support/StyleTestWidget.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace Lumo;
using namespace Lumo::Lwl;

namespace {

TEST(Init_LwlTest, TheManagerLivesFromInitToExit) {
    EXPECT_EQ(ManagerContainer::instance(), nullptr);
    // The pool count is read first so the checks are relative to any users already holding the
    // pool, not to an absolute number.
    const std::uint32_t poolUsers = GP::RegionNodePool::useCount();
    ASSERT_TRUE(Init_Lwl());
    ManagerContainer* manager = ManagerContainer::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GP::RegionNodePool::useCount(), poolUsers + 1);
    EXPECT_EQ(manager->resourceMode(), ManagerContainer::eUndecided);
    EXPECT_EQ(manager->styles().stylesheetName(), "");
    // The default style sheet starts from the built-in default text.
    Testing::StyleTestWidget bar("Bar", "b");
    EXPECT_EQ(StyleValue::toColor(
                  manager->defaultStyleSheet().getProperty(bar, InternedName("background-color"))),
              0xFF202020u);
    Exit_Lwl();
    EXPECT_EQ(ManagerContainer::instance(), nullptr);
    EXPECT_EQ(GP::RegionNodePool::useCount(), poolUsers);
    Exit_Lwl(); // a second shutdown does nothing
    EXPECT_EQ(GP::RegionNodePool::useCount(), poolUsers);
}

TEST(Init_LwlDeathTest, ASecondStartUpIsReportedAndEndsTheProcess) {
    // EXPECT_EXIT runs the block in a child process and matches its stderr against the regex. The
    // presenter prints the message box text there so the regex can see it. Each "\\\\" in the
    // source is an escaped backslash in the regex and matches one literal backslash.
    EXPECT_EXIT(
        {
            GP::MessageBox::setPresenter([](const GP::MessageBox::tRequest& r) {
                std::fprintf(stderr, "%s\n", r.text.c_str());
                return 0;
            });
            Init_Lwl();
            Init_Lwl();
        },
        ::testing::ExitedWithCode(1),
        "Error libs\\\\lumolibs\\\\lwl\\\\Core\\\\src\\\\Init_Lwl:27");
}

} // namespace
