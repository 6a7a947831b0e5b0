/*
 * Decodes a PNG from a stream straight into a Picture's pixel rows. decode() checks the signature,
 * sets up libpng with a stream-backed reader and size limits, and runs decodeImage. decodeImage
 * converts every supported format to 8-bit BGRA with four bytes per pixel and writes each row in
 * place. libpng errors longjmp back to decodeImage's setjmp, which returns false. The libpng
 * structures are destroyed on every path after they are created. Transparency is recorded only
 * after a successful decode, when the format could carry alpha and some pixel actually has alpha
 * below 255.
 */
#include "uia/picture/PngDecoder.h"

#include "gp/Stream.h"

#include <png.h>
#include <vector>

namespace Lumo::UIA {
namespace {

// Length of the PNG file signature.
constexpr std::size_t kSignatureSize = 8;

// Shared with readData through libpng's io pointer. The row vector lives here, outside the longjmp
// frame, so it is freed normally.
struct tContext {
    GP::Stream* stream;
    Picture* picture;
    std::vector<png_bytep> rows;
    bool mayBeTransparent = false;
};

void readData(png_structp png, png_bytep data, std::size_t length) {
    auto* context = static_cast<tContext*>(png_get_io_ptr(png));
    // A short read becomes a libpng error, which longjmps back to decodeImage and makes it return
    // false.
    if (context->stream->read(data, length) != length)
        png_error(png, "unexpected end of data");
}

// libpng leaves by longjmp on errors; messages are of no use to the caller.
void onError(png_structp png, png_const_charp) {
    // The message is ignored; control returns to the setjmp in decodeImage.
    png_longjmp(png, 1);
}
// Warnings are dropped and decoding continues.
void onWarning(png_structp, png_const_charp) {}

void setTransformations(png_structp png, png_infop info, tContext& context) {
    const int colourType = png_get_color_type(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTrns)
        png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // Adds an opaque 0xFF alpha byte after the colour for formats without alpha, so every pixel
    // takes four bytes.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Bytes come out B, G, R, A; on a little-endian machine this puts alpha in the top byte that
    // the >> 24 tests read.
    png_set_bgr(png);
    // Lets png_read_image de-interlace Adam7 images over its passes.
    png_set_interlace_handling(png);
    // Applies the transformations so that rowbytes reflects the final layout.
    png_read_update_info(png, info);
    // Transparency chunks give grey and true-colour images transparent
    // pixels too, so they are checked like images with an alpha channel.
    context.mayBeTransparent =
        hasTrns || (colourType & PNG_COLOR_MASK_ALPHA) || colourType == PNG_COLOR_TYPE_PALETTE;
}

// No object with a destructor may live in this frame: libpng leaves it by
// longjmp. Everything that needs freeing belongs to the caller.
bool decodeImage(png_structp png, png_infop info, tContext& context) {
    // A nonzero return means a longjmp arrived from onError.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    // Rejects sizes the picture won't take before anything is allocated.
    if (!context.picture->acceptsSize(std::int32_t(png_get_image_width(png, info)),
                                      std::int32_t(png_get_image_height(png, info))))
        png_error(png, "picture too large");
    const int colourType = png_get_color_type(png, info);
    if (colourType != PNG_COLOR_TYPE_GRAY && colourType != PNG_COLOR_TYPE_GRAY_ALPHA &&
        colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA &&
        colourType != PNG_COLOR_TYPE_PALETTE)
        png_error(png, "unsupported colour type");
    setTransformations(png, info, context);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // After the transformations each row must be exactly 4 bytes per pixel, or the pixels would
    // not fit the picture's rows.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "unexpected row layout");
    if (!context.picture->resize(std::int32_t(width), std::int32_t(height)))
        png_error(png, "picture too large");
    context.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        context.rows[y] = reinterpret_cast<png_bytep>(context.picture->row(std::int32_t(y)));
    png_read_image(png, context.rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool anyTranslucent(const Picture& picture) {
    const std::uint32_t* p = picture.pixels();
    // The product is taken in size_t so large dimensions cannot overflow int.
    const std::size_t n = std::size_t(picture.width()) * std::size_t(picture.height());
    // Stops at the first pixel whose alpha is not 255.
    for (std::size_t i = 0; i < n; ++i)
        if ((p[i] >> 24) != 0xFF)
            return true;
    return false;
}

} // namespace

bool PngDecoder::decode(GP::Stream& stream, Picture& picture) {
    png_byte signature[kSignatureSize];
    // A short or mismatching header fails before any libpng state or picture change.
    if (stream.read(signature, kSignatureSize) != kSignatureSize ||
        png_sig_cmp(signature, 0, kSignatureSize) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // The rows start empty and mayBeTransparent starts false until setTransformations runs.
    tContext context{&stream, &picture, {}};
    // The eight signature bytes are already consumed, and libpng is told so.
    png_set_sig_bytes(png, kSignatureSize);
    png_set_read_fn(png, &context, &readData);
    // Makes libpng reject oversized headers during png_read_info.
    png_set_user_limits(png, Picture::kMaxDimension, Picture::kMaxDimension);
    const bool ok = decodeImage(png, info, context);
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok)
        picture.setHasTransparency(context.mayBeTransparent && anyTranslucent(picture));
    return ok;
}

} // namespace Lumo::UIA
