#pragma once
// One font file opened through FreeType, its glyphs read as outlines in the font's
// own units, unhinted, so that letters keep their designed shapes at any size.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace molvex::depth {

class FontFace {
  public:
    // Throws ImageError naming the file when FreeType cannot open it, or when it
    // holds no outlines (a bitmap font).
    explicit FontFace(const std::string& file);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    FT_Library Library() const { return library_; }
    double UnitsPerEm() const { return face_->units_per_EM; }
    // Baseline to baseline, in font units.
    double LineHeight() const;

    FT_UInt GlyphIndex(char32_t character) const;
    // The pen's move after glyph, with the kerning before next (0 for none).
    double Advance(FT_UInt glyph, FT_UInt next) const;
    // The glyph's outline in font units, in the face's slot: valid until the next call.
    FT_Outline& Outline(FT_UInt glyph) const;

  private:
    std::string file_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace molvex::depth
