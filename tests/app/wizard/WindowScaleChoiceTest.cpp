// The window's scale: --scale first, then GDK_SCALE, then the X server's
// DPI, which is asked only when neither says.
#include "wizard/WindowScaleChoice.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

TEST(WindowScaleChoiceTest, TheOptionThenTheEnvironmentThenTheDpi) {
    int asked = 0;
    auto dpi = [&asked](float value) {
        return [&asked, value] {
            ++asked;
            return value;
        };
    };
    EXPECT_EQ(WindowScaleChoice::choose(1, "2", dpi(288)), 1);
    EXPECT_EQ(WindowScaleChoice::choose(3, nullptr, dpi(96)), 3);
    EXPECT_EQ(WindowScaleChoice::choose(0, "1", dpi(192)), 1);
    EXPECT_EQ(WindowScaleChoice::choose(0, "2", dpi(96)), 2);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(WindowScaleChoice::choose(0, nullptr, dpi(192)), 2);
    // A variable that says nothing usable leaves it to the DPI.
    EXPECT_EQ(WindowScaleChoice::choose(0, "abc", dpi(240)), 3);
    EXPECT_EQ(WindowScaleChoice::choose(0, "", dpi(96)), 1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(WindowScaleChoice::choose(0, nullptr, nullptr), 1);
}

TEST(WindowScaleChoiceTest, DpiThresholds) {
    const struct {
        float dpi;
        int scale;
    } cases[] = {{0, 1},   {-5, 1},  {96, 1},  {120, 1}, {143.9f, 1}, {144, 2},
                 {192, 2}, {239, 2}, {240, 3}, {288, 3}, {600, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(WindowScaleChoice::fromDpi(c.dpi), c.scale) << c.dpi;
}

TEST(WindowScaleChoiceTest, EnvironmentAndOptionValues) {
    const struct {
        const char* text;
        std::optional<std::int32_t> environment, option;
    } cases[] = {
        {"1", 1, 1},
        {"2", 2, 2},
        {"3", 3, 3},
        // A larger desktop scale gets the largest the artwork allows; the
        // option refuses it.
        {"4", 3, std::nullopt},
        {"0", std::nullopt, std::nullopt},
        {"-2", std::nullopt, std::nullopt},
        {"+2", std::nullopt, std::nullopt},
        {" 2", std::nullopt, std::nullopt},
        {"2x", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowScaleChoice::fromEnvironment(c.text), c.environment) << c.text;
        EXPECT_EQ(WindowScaleChoice::parseOption(c.text), c.option) << c.text;
    }
    EXPECT_EQ(WindowScaleChoice::fromEnvironment(nullptr), std::nullopt);
}

} // namespace
} // namespace Lumo
