#pragma once
// Helpers of the picture tests: small pictures from pixel lists, memory
// streams over encoded bytes, and a comparison that writes both pictures as
// PNG files when they differ, so the failure can be looked at.
#include "gp/BytesStream.h"
#include "uia/picture/Picture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::UIA::Testing {

std::unique_ptr<Picture> makePicture(std::int32_t width, std::int32_t height,
                                     std::uint32_t fill = 0);
// Every pixel a different value (with varied alpha unless opaque).
std::unique_ptr<Picture> makePattern(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                     bool opaque = false);

// A read stream over bytes it keeps.
using BytesStream = GP::BytesStream;

std::vector<unsigned char> readFile(const std::string& path);

// Equal size and pixels; on a difference both pictures go to PNG files
// named after the test and the label.
::testing::AssertionResult samePixels(const Picture& actual, const Picture& expected,
                                      const std::string& label = "picture");

} // namespace Lumo::UIA::Testing
