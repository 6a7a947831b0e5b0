#pragma once
// Decodes PNG data (libpng) into a picture: any bit depth and colour type,
// interlaced or not, expanded to 8-bit blue, green, red, alpha. Colour
// profiles and gamma are not applied. Pictures with an alpha channel or a
// transparency chunk are marked transparent unless every pixel is opaque.
#include "uia/picture/Picture.h"

namespace Lumo::GP {
class Stream;
}

namespace Lumo::UIA {

class PngDecoder {
public:
    // False on anything libpng rejects; the picture's content is then undefined.
    static bool decode(GP::Stream& stream, Picture& picture);
};

} // namespace Lumo::UIA
