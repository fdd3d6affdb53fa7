/*
 * Turns 8-bit samples into JPEG, WebP and PNG bytes in memory, and JPEG bytes back into samples.
 * Samples8 rows run top down without padding, so a row's stride is its width times its channels.
 * The encoders return a vector that owns its bytes: a buffer allocated by a codec library is
 * copied and then released with that library's own counterpart.
 */
#include "tests/test_jpeg_webp.h"

#include <webp/encode.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

#include "tests/test_pngs.h"

namespace molvex::test {

std::vector<uint8_t> EncodeJpeg(const Samples8& picture, int quality, bool progressive) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Given a null pointer and size 0, libjpeg allocates the buffer with malloc and may move it as
    // it grows. The two variables hold the result only after jpeg_finish_compress, and free()
    // releases it.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = picture.channels;
    cinfo.in_color_space = picture.channels == 1   ? JCS_GRAYSCALE
                           : picture.channels == 4 ? JCS_CMYK
                                                   : JCS_RGB;
    // Derives the JPEG colour space from in_color_space, which must be set by now, and resets
    // quality and sampling, so both are set afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The defaults halve the chroma of an RGB picture along both axes; a factor of 1 for every
    // component keeps it whole.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(picture.width * picture.channels);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row[1] = {const_cast<uint8_t*>(picture.samples.data()) +
                           stride * cinfo.next_scanline};
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> file(out, out + outSize);
    std::free(out);
    return file;
}

Samples8 DecodeJpeg(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    Samples8 picture;
    // The output size and channel count are settled by jpeg_start_decompress, so they are read
    // only after it.
    picture.width = static_cast<int>(cinfo.output_width);
    picture.height = static_cast<int>(cinfo.output_height);
    picture.channels = cinfo.output_components;
    const size_t stride = static_cast<size_t>(picture.width * picture.channels);
    picture.samples.resize(stride * static_cast<size_t>(picture.height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row[1] = {picture.samples.data() + stride * cinfo.output_scanline};
        jpeg_read_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return picture;
}

namespace {

std::vector<uint8_t> Taken(uint8_t* out, size_t size) {
    // libwebp reports failure as size 0.
    if (size == 0) throw std::runtime_error("libwebp could not encode the fixture");
    std::vector<uint8_t> file(out, out + size);
    WebPFree(out);
    return file;
}

}  // namespace

std::vector<uint8_t> EncodeWebpLossless(const Samples8& picture) {
    uint8_t* out = nullptr;
    // Stored in a variable first, because the call also sets out, and the arguments of Taken have
    // no fixed order of evaluation.
    const size_t size = WebPEncodeLosslessRGB(picture.samples.data(), picture.width, picture.height,
                                              picture.width * 3, &out);
    return Taken(out, size);
}

std::vector<uint8_t> EncodeWebpLossy(const Samples8& picture, float quality) {
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGB(picture.samples.data(), picture.width, picture.height,
                                      picture.width * 3, quality, &out);
    return Taken(out, size);
}

std::vector<uint8_t> EncodePng8(const Samples8& picture) {
    PngFixture png = MakePng(picture.width, picture.height,
                             picture.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, 8);
    // Widens each byte to the 16-bit samples of PngFixture; the picture must have 1 or 3 channels.
    png.samples.assign(picture.samples.begin(), picture.samples.end());
    return EncodePng(png);
}

}  // namespace molvex::test
