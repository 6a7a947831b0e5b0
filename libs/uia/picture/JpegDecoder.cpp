/*
 * Decodes a JPEG stream into a Picture through libjpeg, using a source manager that reads from a
 * GP::Stream and an error manager that leaves by longjmp. decode sets up error handling and a
 * tContext. decodeImage installs the source, reads the header, checks the size with the picture
 * and reads an ICC profile from the saved APP2 markers. When Little CMS gives a transform for a
 * profile that matches the data, every scanline goes through it into the picture's BGRA rows;
 * otherwise convertPlain packs the samples. Everything allocated lives in the tContext owned by
 * decode, so it is freed whether decodeImage returns or jumps.
 */
#include "uia/picture/JpegDecoder.h"

#include "gp/Stream.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <lcms2.h>

namespace Lumo::UIA {
namespace {

// The most bytes each fillInput call asks the stream for.
constexpr std::size_t kBufferSize = 4096;

// The manager must stay the first member: libjpeg only holds a pointer to it, and fillInput and
// skipInput cast that pointer back to the whole tSource.
struct tSource {
    jpeg_source_mgr manager;
    GP::Stream* stream;
    JOCTET buffer[kBufferSize];
};

// The manager must stay the first member so onError can cast info->err back to the tError that
// holds the jump buffer.
struct tError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// What the decoding frame allocates; freed by the caller, because errors
// leave that frame by longjmp.
struct tContext {
    std::vector<JSAMPLE> row;
    JOCTET* profile = nullptr;
    unsigned int profileSize = 0;
    cmsContext cms = nullptr;
    cmsHPROFILE input = nullptr;
    cmsHPROFILE sRgb = nullptr;
    cmsHTRANSFORM transform = nullptr;

    // Frees the transform before the profiles and the Little CMS context last, since the others
    // were created in it. The profile bytes come from jpeg_read_icc_profile's malloc, and free of
    // null does nothing.
    ~tContext() {
        if (transform)
            cmsDeleteTransform(transform);
        if (input)
            cmsCloseProfile(input);
        if (sRgb)
            cmsCloseProfile(sRgb);
        if (cms)
            cmsDeleteContext(cms);
        std::free(profile);
    }
};

// The source needs no setup or teardown: the caller positions the stream and the buffer dies with
// libjpeg's pool.
void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// Never returns FALSE, so libjpeg never suspends. An empty read raises JERR_INPUT_EOF, which
// reaches onError and jumps out of decodeImage.
boolean fillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<tSource*>(info->src);
    const std::size_t n = source->stream->read(source->buffer, kBufferSize);
    if (n == 0)
        ERREXIT(info, JERR_INPUT_EOF); // truncated data fails the decoder
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = n;
    return TRUE;
}

// A skip may be longer than the buffer. For example, 10000 bytes with 100 buffered drops 100, then
// two full 4096-byte refills, then 1708 bytes of a third. A count of zero or less skips nothing.
void skipInput(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<tSource*>(info->src);
    while (count > 0) {
        if (source->manager.bytes_in_buffer == 0)
            fillInput(info);
        const auto n = std::min<std::size_t>(std::size_t(count), source->manager.bytes_in_buffer);
        source->manager.next_input_byte += n;
        source->manager.bytes_in_buffer -= n;
        count -= long(n);
    }
}

// libjpeg expects error_exit not to return; the jump makes setjmp in decodeImage yield 1, so
// decoding reports false.
[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<tError*>(info->err)->jump, 1);
}
// Drops warnings and trace messages instead of printing them.
void onMessage(j_common_ptr) {}

// Picks the input format of the profile's transform, or 0 when the profile
// does not describe the decoded data.
cmsUInt32Number inputFormat(cmsHPROFILE profile, int components, bool adobeInverted) {
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    if (components == 1 && space == cmsSigGrayData)
        return TYPE_GRAY_8;
    if (components == 3 && space == cmsSigRgbData)
        return TYPE_RGB_8;
    if (components == 4 && space == cmsSigCmykData)
        return adobeInverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
    return 0;
}

// Discards Little CMS error messages; a failure shows only as a null handle.
void silentCms(cmsContext, cmsUInt32Number, const char*) {}

// Each early return leaves transform null, so the rows fall back to convertPlain. Whatever was
// already created stays in the context for its destructor. The output format matches the picture's
// blue, green, red, alpha byte order.
void createTransform(tContext& context, int components, bool adobeInverted) {
    if (!context.profile)
        return;
    context.cms = cmsCreateContext(nullptr, nullptr);
    if (!context.cms)
        return;
    cmsSetLogErrorHandlerTHR(context.cms, &silentCms);
    context.input = cmsOpenProfileFromMemTHR(context.cms, context.profile, context.profileSize);
    if (!context.input)
        return;
    const cmsUInt32Number format = inputFormat(context.input, components, adobeInverted);
    if (!format)
        return;
    context.sRgb = cmsCreate_sRGBProfileTHR(context.cms);
    if (context.sRgb)
        context.transform = cmsCreateTransformTHR(context.cms, context.input, format, context.sRgb,
                                                  TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
}

// Without a usable profile the samples are only put into blue-green-red order.
void convertPlain(const JSAMPLE* in, std::uint32_t* out, std::size_t n, int components,
                  bool adobeInverted) {
    for (std::size_t i = 0; i < n; ++i, in += components) {
        std::uint32_t r, g, b;
        if (components == 1) {
            r = g = b = in[0];
        } else if (components == 3) {
            r = in[0], g = in[1], b = in[2];
        } else {
            // Amounts of ink left out: 255 - ink; Adobe data stores them so.
            const auto keep = [&](int c) { return adobeInverted ? in[c] : 255u - in[c]; };
            const std::uint32_t k = keep(3);
            // Multiplies each remaining ink by the remaining black and rounds to the nearest of
            // 0..255. For example, plain C=0 M=255 Y=0 K=0 keeps 255, 0, 255 and 255, giving
            // r=255, g=0, b=255.
            r = (keep(0) * k + 127) / 255, g = (keep(1) * k + 127) / 255,
            b = (keep(2) * k + 127) / 255;
        }
        // Red in bits 16–23 and blue in the low byte give blue, green, red, alpha in little-endian
        // memory, with alpha 255.
        out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

// The size is checked before the decompression starts: a progressive image
// has its whole coefficient buffer allocated then.
bool startDecoding(jpeg_decompress_struct& info, Picture& picture) {
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Checked before anything is allocated for the image. A refusal for pixel count is recorded in
    // the picture for load.
    if (!picture.acceptsSize(std::int32_t(info.image_width), std::int32_t(info.image_height)))
        return false;
    // Asks libjpeg for output with as many samples as the file has components; three components
    // are converted from YCbCr to RGB.
    switch (info.num_components) {
    case 1:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case 3:
        info.out_color_space = JCS_RGB;
        break;
    case 4:
        info.out_color_space = JCS_CMYK;
        break;
    default:
        return false;
    }
    // A file whose output sample count differs from its component count is rejected, since the row
    // buffer and converters assume they match.
    return jpeg_start_decompress(&info) && info.output_components == info.num_components;
}

// No object with a destructor may live in this frame: libjpeg leaves it by
// longjmp. Everything that needs freeing belongs to the caller's context.
bool decodeImage(jpeg_decompress_struct& info, tError& error, tContext& context, Picture& picture) {
    // Returns here with a nonzero value when onError jumps, at any later point in this function.
    if (setjmp(error.jump))
        return false;
    jpeg_create_decompress(&info);
    // Allocated in libjpeg's permanent pool, so jpeg_destroy_decompress in decode frees it.
    auto* source = static_cast<tSource*>((*info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(tSource)));
    source->stream = static_cast<GP::Stream*>(info.client_data);
    // bytes_in_buffer 0 makes libjpeg call fillInput for the first bytes.
    source->manager = {nullptr,    0, &initSource, &fillInput, &skipInput, &jpeg_resync_to_restart,
                       &termSource};
    info.src = &source->manager;
    // Must come before the header is read, so the APP2 segments that carry the ICC profile are
    // kept for jpeg_read_icc_profile.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    if (!startDecoding(info, picture))
        return false;
    const int components = info.output_components;
    const bool adobeInverted = components == 4 && info.saw_Adobe_marker;
    // Leaves profile null when the file has none, and createTransform then does nothing.
    jpeg_read_icc_profile(&info, &context.profile, &context.profileSize);
    createTransform(context, components, adobeInverted);
    if (!picture.resize(std::int32_t(info.output_width), std::int32_t(info.output_height)))
        return false;
    // Makes every alpha byte 255 before any row is converted.
    picture.fill(0xFFFFFFFFu);
    // One output row of samples, for example 640 × 4 = 2560 bytes for a 640-pixel CMYK image.
    context.row.resize(std::size_t(info.output_width) * std::size_t(components));
    JSAMPROW rows[1] = {context.row.data()};
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline.
        const auto y = std::int32_t(info.output_scanline);
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        if (context.transform)
            cmsDoTransform(context.transform, rows[0], picture.row(y), info.output_width);
        else
            convertPlain(rows[0], picture.row(y), info.output_width, components, adobeInverted);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool JpegDecoder::decode(GP::Stream& stream, Picture& picture) {
    jpeg_decompress_struct info;
    tError error;
    // Zeroed so no field is read uninitialised before libjpeg fills the structure.
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &onError;
    error.manager.output_message = &onMessage;
    info.client_data = &stream;
    // Declared here, outside the frame that longjmp leaves, so its destructor always runs.
    tContext context;
    const bool ok = decodeImage(info, error, context, picture);
    // Frees libjpeg's memory, the source manager included, on success and failure alike.
    jpeg_destroy_decompress(&info);
    // JPEG data carries no alpha.
    if (ok)
        picture.setHasTransparency(false);
    return ok;
}

} // namespace Lumo::UIA
