#include "tools/molvex_hide/png_files.h"

#include <png.h>

#include <cerrno>
#include <cstring>

#include "tools/molvex_hide/job_failure.h"

namespace molvex::cli {

namespace {

// libpng reports errors by a long jump. Each call that may fail runs in a wrapper of
// its own that holds nothing that needs destroying, so that jump lands there, and
// the wrapper says false; the message is kept for the report.
struct ErrorText {
    char text[200] = {};
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

extern "C" void OnPngWarning(png_structp, png_const_charp) {}

bool SafeWriteHeader(png_structp png, png_infop info, FILE* file, png_uint_32 width,
                     png_uint_32 height, const png_color* palette, Resolution resolution) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    if (resolution.x > 0 && resolution.y > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(resolution.x),
                     static_cast<png_uint_32>(resolution.y), PNG_RESOLUTION_METER);
    }
    // Palette indices do not predict one another: filters only cost time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    return true;
}

bool SafeWriteRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
}

bool SafeWriteEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

// The open file and libpng's state of one write, let go however the write ends.
struct PngWrite {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ErrorText error;
    ~PngWrite() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
    // Closes the file; false when what it buffered could not be written.
    bool Close() {
        std::FILE* closing = file;
        file = nullptr;
        return std::fclose(closing) == 0;
    }
};

}  // namespace

void WritePalettePng(const std::string& path, int32_t width, int32_t height,
                     const PaletteTable& palette, Resolution resolution,
                     const std::function<void(int32_t, uint8_t*)>& rowAt) {
    const std::string failure = path + ": cannot write: ";
    PngWrite write;
    write.file = std::fopen(path.c_str(), "wb");
    if (!write.file) Refuse(failure + std::strerror(errno));
    write.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &write.error, OnPngError, OnPngWarning);
    if (write.png) write.info = png_create_info_struct(write.png);
    if (!write.info) Refuse(failure + "out of memory");

    png_color colours[256];
    for (size_t i = 0; i < 256; ++i) {
        colours[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
    }
    std::vector<uint8_t> row(static_cast<size_t>(width));
    bool ok = SafeWriteHeader(write.png, write.info, write.file, static_cast<png_uint_32>(width),
                              static_cast<png_uint_32>(height), colours, resolution);
    for (int32_t y = 0; ok && y < height; ++y) {
        rowAt(y, row.data());
        ok = SafeWriteRow(write.png, row.data());
    }
    ok = ok && SafeWriteEnd(write.png, write.info);
    if (!ok) Refuse(failure + write.error.text);
    if (!write.Close()) Refuse(failure + std::strerror(errno));
}

}  // namespace molvex::cli
