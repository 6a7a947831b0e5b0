#include "wizard/SkinSetting.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace Lumo;
namespace fs = std::filesystem;

namespace {

// The default place follows the XDG base directory rules: XDG_DATA_HOME
// when it is an absolute folder, else ~/.local/share; a relative value
// counts as unset, and without an absolute HOME there is no default place.
TEST(SkinSettingTest, TheDefaultPlaceIsTheProgramsFolderInTheUsersDataFolder) {
    const struct {
        const char* xdgDataHome;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"/data", "/home/u", "/data/vq4-updater/skin"},
        {nullptr, "/home/u", "/home/u/.local/share/vq4-updater/skin"},
        {"", "/home/u", "/home/u/.local/share/vq4-updater/skin"},
        {"data", "/home/u", "/home/u/.local/share/vq4-updater/skin"},
        {nullptr, nullptr, ""},
        {nullptr, "home", ""},
        {"/data", nullptr, "/data/vq4-updater/skin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkinSetting::defaultFolder(c.xdgDataHome, c.home), c.expected)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(SkinSettingTest, SkinNamesAFolderThatMustBeUsable) {
    std::string error;
    const char* argv[] = {"vq4-updater", "--skin", "looks/dark"};
    auto options = UpdaterOptions::parse(3, argv, error);
    ASSERT_TRUE(options) << error;
    const auto named = SkinSetting::forOptions(*options);
    EXPECT_EQ(named.folder, fs::path("looks/dark"));
    EXPECT_TRUE(named.named);

    const auto byDefault = SkinSetting::forOptions(UpdaterOptions());
    EXPECT_FALSE(byDefault.named);
    EXPECT_EQ(byDefault.folder,
              SkinSetting::defaultFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));

    const char* empty[] = {"vq4-updater", "--skin", ""};
    EXPECT_FALSE(UpdaterOptions::parse(3, empty, error));
    EXPECT_EQ(error, "--skin needs a folder");
}

} // namespace
