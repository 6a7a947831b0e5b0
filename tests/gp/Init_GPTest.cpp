/*
 * Checks the start-up and shutdown pair of the foundation. Init_GP records the application name,
 * leaves a nonzero comThread_GP value and fills a file-type registry, and Exit_GP undoes all
 * three. Extra shutdowns without a start-up do no harm. A second start-up in one process is shown
 * through MessageBox and ends the process with exit code 1.
 */
#include "gp/Init_GP.h"
#include "gp/AppIdentity.h"
#include "gp/FileTypeRegistry.h"
#include "gp/MessageBox.h"

#include <gtest/gtest.h>

using namespace Lumo::GP;

TEST(Init_GPTest, StartUpRecordsIdentityAndBuildsTheFileTypeRegistry) {
    ASSERT_TRUE(Init_GP(makeFourCC("ZR7K"), "VELTRO Q4 UPDATER"));
    EXPECT_TRUE(isInitialised_GP());
    EXPECT_STREQ(AppIdentity::name(), "VELTRO Q4 UPDATER");
    EXPECT_NE(comThread_GP(), 0u);

    // The registry holds 16 entries in 5 groups, both addressed by index: entry 3 is the WAV type
    // with three four-character codes, group 1 lists entries 3 and 4, and group 2 has none.
    ASSERT_EQ(FileTypeRegistry::entryCount(), 16u);
    ASSERT_EQ(FileTypeRegistry::groupCount(), 5u);
    auto wav = FileTypeRegistry::entry(3);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->plural, "WAV Files");
    EXPECT_EQ(wav->typeCodes, (std::vector<std::uint32_t>{makeFourCC("WAVE"), makeFourCC("WAV "),
                                                          makeFourCC(".WAV")}));
    EXPECT_EQ(FileTypeRegistry::findByExtension("JFIF"), 12u);
    EXPECT_EQ(FileTypeRegistry::group(1)->members, (std::vector<std::size_t>{3, 4}));
    EXPECT_TRUE(FileTypeRegistry::group(2)->members.empty());

    Exit_GP();
    EXPECT_FALSE(isInitialised_GP());
    EXPECT_EQ(FileTypeRegistry::entryCount(), 0u);
    EXPECT_EQ(comThread_GP(), 0u);
    // The test does not rely on Exit_GP to clear the name. Resetting it keeps this name from
    // becoming the default caption in later tests.
    AppIdentity::reset();
}

TEST(Init_GPTest, ShutdownWithoutStartUpIsHarmless) {
    Exit_GP();
    Exit_GP();
    EXPECT_FALSE(isInitialised_GP());
}

TEST(Init_GPDeathTest, SecondStartUpIsReportedAndEndsTheProcess) {
    EXPECT_EXIT(
        {
            MessageBox::setPresenter([](const MessageBox::tRequest& r) {
                fprintf(stderr, "[%s] %s\n", r.caption.c_str(), r.text.c_str());
                return 0;
            });
            Init_GP(makeFourCC("ZR7K"), "VELTRO Q4 UPDATER");
            Init_GP(makeFourCC("ZR7K"), "VELTRO Q4 UPDATER");
        },
        ::testing::ExitedWithCode(1),
        "\\[VELTRO Q4 UPDATER\\] Error libs.lumolibs.gp.src.Common.Init_GP:55\n");
}
