#pragma once
// Decodes JPEG data (libjpeg-turbo) into an opaque picture: grey, YCbCr
// (as RGB) and CMYK (inverted when an Adobe marker says so). An ICC profile
// carried in APP2 segments is applied (converted to sRGB with Little CMS,
// perceptual intent) when its colour space matches the decoded data.
#include "uia/picture/Picture.h"

namespace Lumo::GP {
class Stream;
}

namespace Lumo::UIA {

class JpegDecoder {
public:
    // False for data libjpeg rejects, truncated data and unsupported
    // component counts; the picture's content is then undefined.
    static bool decode(GP::Stream& stream, Picture& picture);
};

} // namespace Lumo::UIA
