#pragma once
// Decodes Truevision TGA true-colour images: type 2 (uncompressed, 16, 24
// or 32 bits per pixel) and type 10 (run-length coded, 32 bits per pixel).
// Bottom-up images are turned upright. 16-bit pixels of value 0 become
// transparent; 32-bit images keep their alpha.
#include "uia/picture/Picture.h"

namespace Lumo::GP {
class Stream;
}

namespace Lumo::UIA {

class TgaDecoder {
public:
    struct tHeader {
        std::uint8_t idLength = 0, colourMapType = 0, imageType = 0;
        std::uint16_t colourMapStart = 0, colourMapLength = 0;
        std::uint8_t colourMapDepth = 0;
        std::uint16_t xOrigin = 0, yOrigin = 0, width = 0, height = 0;
        std::uint8_t pixelDepth = 0, descriptor = 0;
    };
    enum eImageType : std::uint8_t { eTrueColour = 2, eRunLengthTrueColour = 10 };
    static constexpr std::uint8_t kTopDown = 0x20;

    // False for other image types and depths, empty images and short data.
    static bool decode(GP::Stream& stream, Picture& picture);

private:
    static bool readHeader(GP::Stream& stream, tHeader& header);
    static bool readUncompressed(GP::Stream& stream, const tHeader& header, Picture& picture);
    static bool readRunLength(GP::Stream& stream, Picture& picture);
    static void flip(Picture& picture);
};

} // namespace Lumo::UIA
