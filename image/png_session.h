#pragma once
// One pass of libpng through a PNG file, from its signature to as many rows as are
// asked for, with the transforms every PNG is read with (see png_reader.cpp). A file
// can be read again from its start by a new session over the same source.

#include <png.h>

#include <cstddef>
#include <string>

#include "image/byte_source.h"

namespace molvex::image {

class PngSession {
  public:
    static constexpr size_t kErrorChars = 200;

    // Reads from source's start through the header chunks; throws ImageError naming
    // the file when libpng refuses them.
    explicit PngSession(ByteSource& source);
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;

    png_structp Png() const { return handles_.png; }
    png_infop Header() const { return handles_.info; }
    // Sets up the transforms and says how many bytes a row then takes.
    size_t SetUp();
    // The next row of the next pass (of the only one when not interlaced), combined
    // into row as libpng's interlace handling does.
    void ReadRow(png_bytep row);

  private:
    [[noreturn]] void Fail() const;

    // Destroyed with the session, or when its constructor throws.
    struct Handles {
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~Handles() {
            if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        }
    };

    ByteSource& source_;
    Handles handles_;
    char error_[kErrorChars] = {};
};

}  // namespace molvex::image
