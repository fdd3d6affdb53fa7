#pragma once
// Writing pictures: PNG through libpng (8-bit grey, 8-bit palette, 24-bit colour) and
// uncompressed Windows bitmaps (8-bit palette, 24-bit colour). Each writes path as
// given; a failure throws ImageError naming it. Callers that must never leave half a
// file write into a TempFile and commit it.

#include <string>

#include "image/image.h"

namespace molvex::image {

struct PngSettings {
    int zlibLevel = 6;
    Resolution resolution;
};

void WritePng(const std::string& path, const GreyImage& picture, const PngSettings& settings = {});
void WritePng(const std::string& path, const IndexedImage& picture,
              const PngSettings& settings = {});
void WritePng(const std::string& path, const RgbImage& picture, const PngSettings& settings = {});

void WriteBmp(const std::string& path, const IndexedImage& picture);
void WriteBmp(const std::string& path, const RgbImage& picture, Resolution resolution = {});

}  // namespace molvex::image
