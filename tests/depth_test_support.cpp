/*
 * Turns files into values the depth tests compare against: a PNG's samples into a float image, and
 * a glyph's outline into a box. Both functions record trouble as a non-fatal failure and still
 * return a value, so the calling test runs on with it.
 */
#include "tests/depth_test_support.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_BBOX_H

#include "tests/test_pngs.h"

namespace molvex::test {

image::Image<float> ReadDepthPng(const std::string& path) {
    const DecodedPng png = DecodePng(path);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY) << path;
    EXPECT_EQ(png.bitDepth, 16) << path;
    image::Image<float> depth(static_cast<int32_t>(png.width), static_cast<int32_t>(png.height));
    // The loop below takes two bytes a sample, so another bit depth must leave before it.
    if (png.bitDepth != 16) return depth;
    for (size_t i = 0; i < depth.Pixels().size(); ++i) {
        // High byte first: the bytes 1 and 0 make 256, stored as about 0.0039.
        const int sample = png.pixels[2 * i] << 8 | png.pixels[2 * i + 1];
        depth.Pixels()[i] = static_cast<float>(sample) / 65535.0f;
    }
    return depth;
}

depth::Box GlyphBox(const std::string& fontFile, char32_t character) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    depth::Box box;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, fontFile.c_str(), 0, &face) == 0 &&
        FT_Load_Char(face, character, FT_LOAD_NO_SCALE) == 0) {
        FT_BBox bounds{};
        FT_Outline_Get_BBox(&face->glyph->outline, &bounds);
        box = {double(bounds.xMin), double(bounds.yMin), double(bounds.xMax), double(bounds.yMax)};
    } else {
        ADD_FAILURE() << "cannot read " << fontFile;
    }
    // The face goes before the library that owns it.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    return box;
}

}  // namespace molvex::test
