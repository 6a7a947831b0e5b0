// Feeds arbitrary bytes to each picture decoder, then to the loader, and
// draws whatever decodes so that a wrong size or pixel pointer shows up.
#include "gp/MemoryStorage.h"
#include "gp/Stream.h"
#include "uia/picture/JpegDecoder.h"
#include "uia/picture/PictureCombiner.h"
#include "uia/picture/PngDecoder.h"
#include "uia/picture/TgaDecoder.h"

#include <cstddef>
#include <cstdint>

using namespace Lumo;
using namespace Lumo::UIA;

namespace {

// Gives the decoded picture three frames and margins of 2, 3, 1 and 2 pixels, then draws frame 1
// at (-3, -2), partly off the 40 × 30 target, frame 2 into a rectangle one pixel inside it, and
// frame 0 blended over all of it.
void drawDecoded(Picture& picture) {
    picture.setFrameCount(3);
    picture.setTopBottomMargins(true);
    picture.setLeftRightMargins(true);
    picture.setTopMargin(2);
    picture.setBottomMargin(3);
    picture.setLeftMargin(1);
    picture.setRightMargin(2);
    picture.analyseTransparency();
    Picture target;
    if (!target.resize(40, 30))
        return;
    // The top byte is alpha, so the blended pass mixes with a half-transparent background.
    target.fill(0x80FFFFFF);
    PictureCombiner<PictureCombinerFunctors::CopySource> copy(target);
    copy.drawPicture({-3, -2}, picture, 1);
    copy.drawPictureInRect({1, 1, 39, 29}, picture, 2);
    PictureCombiner<PictureCombinerFunctors::BlendUsingAlpha>(target).drawPictureInRect(
        {0, 0, 40, 30}, picture, 0);
}

// Wraps the bytes in a stream, decodes them with the given function, and draws the picture only
// when decoding succeeds.
bool run(bool (*decode)(GP::Stream&, Picture&), const std::uint8_t* data, std::size_t size) {
    GP::MemoryStorage memory;
    memory.attach(data, size);
    GP::Stream stream(&memory);
    Picture picture;
    if (!decode(stream, picture))
        return false;
    drawDecoded(picture);
    return true;
}

// Fits the picture's own loader to the decoders' signature so that it runs through the same path.
bool load(GP::Stream& stream, Picture& picture) {
    return picture.load(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each call builds its own storage and stream, so every decoder reads the input from its
    // start.
    run(&PngDecoder::decode, data, size);
    run(&JpegDecoder::decode, data, size);
    run(&TgaDecoder::decode, data, size);
    run(&load, data, size);
    return 0;
}
