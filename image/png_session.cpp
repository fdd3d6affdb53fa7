#include "image/png_session.h"

#include <cstdio>

#include "image/image_error.h"

namespace molvex::image {

namespace {

// Text and other chunks that libpng keeps are capped, so that a small file cannot
// ask for a large allocation that way.
constexpr png_alloc_size_t kMostChunkBytes = 1 << 20;
// The ancillary chunks libpng would read into memory, none of which a picture here
// needs. libpng only warns when one declares more than kMostChunkBytes and then
// allocates it all (a 44-byte file could cost 2 GB), so they are passed over
// unread instead; pHYs, of a fixed 9 bytes, is the one kept.
constexpr png_byte kSkippedChunks[] = {
    'b',  'K',  'G',  'D',  '\0', 'c',  'H',  'R',  'M',  '\0', 'e',  'X',  'I',  'f',  '\0', 'g',
    'A',  'M',  'A',  '\0', 'h',  'I',  'S',  'T',  '\0', 'i',  'C',  'C',  'P',  '\0', 'i',  'T',
    'X',  't',  '\0', 'o',  'F',  'F',  's',  '\0', 'p',  'C',  'A',  'L',  '\0', 's',  'B',  'I',
    'T',  '\0', 's',  'C',  'A',  'L',  '\0', 's',  'P',  'L',  'T',  '\0', 's',  'R',  'G',  'B',
    '\0', 't',  'E',  'X',  't',  '\0', 't',  'I',  'M',  'E',  '\0', 'z',  'T',  'X',  't',  '\0',
};
constexpr int kSkippedChunkCount = sizeof kSkippedChunks / 5;
static_assert(sizeof kSkippedChunks % 5 == 0, "each name is four letters and a zero");

// libpng reports errors by a long jump. Each call that may fail runs in a wrapper of
// its own that holds nothing that needs destroying, so the jump lands there and the
// wrapper says false; the message is kept for the report.
extern "C" void OnPngReadError(png_structp png, png_const_charp message) {
    auto* error = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(error, PngSession::kErrorChars, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

extern "C" void OnPngReadWarning(png_structp, png_const_charp) {}

extern "C" void OnPngReadBytes(png_structp png, png_bytep into, size_t count) {
    auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (!source->ReadExact(into, count)) png_error(png, "the file ends too early");
}

bool SafeReadInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

bool SafeSetUp(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    const png_byte colourType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) < 8) {
        if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_expand_gray_1_2_4_to_8(png);
        if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_packing(png);
    }
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool SafeReadRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

}  // namespace

PngSession::PngSession(ByteSource& source) : source_(source) {
    if (!source_.Seek(0)) FailImage(source_.Name(), "cannot read it from its start again");
    handles_.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, error_, OnPngReadError, OnPngReadWarning);
    if (handles_.png) handles_.info = png_create_info_struct(handles_.png);
    if (!handles_.info) FailImage(source_.Name(), "out of memory");
    png_structp png = handles_.png;
    png_set_read_fn(png, &source_, OnPngReadBytes);
    png_set_chunk_malloc_max(png, kMostChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    // libpng's own size limits are lifted so that the reader's give the message.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    if (!SafeReadInfo(png, handles_.info)) Fail();
}

size_t PngSession::SetUp() {
    if (!SafeSetUp(handles_.png, handles_.info)) Fail();
    return png_get_rowbytes(handles_.png, handles_.info);
}

void PngSession::ReadRow(png_bytep row) {
    if (!SafeReadRow(handles_.png, row)) Fail();
}

void PngSession::Fail() const {
    FailImage(source_.Name(), std::string("not a readable PNG file: ") + error_);
}

}  // namespace molvex::image
