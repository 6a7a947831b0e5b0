/*
 * Encodes a picture as a non-interlaced 8-bit red-green-blue-alpha PNG through libpng and sends
 * the bytes to a stream's storage. write checks the input, creates the libpng structures and
 * points their output at the stream, then lets writeImage emit the header and the rows. Any libpng
 * error jumps back to writeImage's setjmp, so write returns false but still destroys the
 * structures. writeFile only opens a file stream for writing and hands it to write.
 */
#include "uia/picture/PngWriter.h"

#include "gp/FileStream.h"
#include "gp/Stream.h"

#include <png.h>

namespace Lumo::UIA {
namespace {

void writeData(png_structp png, png_bytep data, std::size_t length) {
    auto* stream = static_cast<GP::Stream*>(png_get_io_ptr(png));
    // A short write raises a libpng error, which reaches onError and makes writeImage return
    // false.
    if (stream->storage()->write(data, length) != length)
        png_error(png, "write failed");
}

void flushData(png_structp) {}
void onError(png_structp png, png_const_charp) {
    // libpng must not continue after an error handler returns, so control jumps back to the setjmp
    // in writeImage.
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// No object with a destructor may live in this frame: libpng leaves it by longjmp.
bool writeImage(png_structp png, png_infop info, const Picture& picture) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Picture rows hold blue, green, red, alpha bytes (the order the decoders produce), so libpng
    // is told to swap blue and red into PNG's order.
    png_set_bgr(png);
    for (std::int32_t y = 0; y < picture.height(); ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(picture.row(y)));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool PngWriter::write(const Picture& picture, GP::Stream& stream) {
    // An empty picture or a stream without storage fails before libpng is touched.
    if (!stream.storage() || picture.width() <= 0 || picture.height() <= 0)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (info) {
        png_set_write_fn(png, &stream, &writeData, &flushData);
        ok = writeImage(png, info, picture);
    }
    // Runs on success and on failure; info may still be null here.
    png_destroy_write_struct(&png, &info);
    return ok;
}

bool PngWriter::writeFile(const Picture& picture, const std::string& path) {
    auto stream = GP::FileStream::open(path, GP::IStorage::eWrite);
    return stream && write(picture, *stream);
}

} // namespace Lumo::UIA
