#pragma once
// Writes a picture as an 8-bit red-green-blue-alpha PNG file (libpng), for
// screenshots and for showing a picture a test did not expect.
#include "uia/picture/Picture.h"

#include <string>

namespace Lumo::GP {
class Stream;
}

namespace Lumo::UIA {

class PngWriter {
public:
    static bool write(const Picture& picture, GP::Stream& stream);
    static bool writeFile(const Picture& picture, const std::string& path);
};

} // namespace Lumo::UIA
