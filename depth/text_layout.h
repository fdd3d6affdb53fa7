#pragma once
// Lines of text set in one font: each glyph at its pen position, in font units with
// y up and the first line's baseline at 0, each line centred on x = 0 by its ink.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "depth/font_face.h"
#include "depth/framing.h"

namespace molvex::depth {

struct PlacedGlyph {
    FT_UInt index = 0;
    double x = 0, y = 0;
};

class TextLayout {
  public:
    // Throws ImageError for a font file FreeType cannot read.
    TextLayout(const std::string& fontFile, std::string_view text);

    const FontFace& Face() const { return *face_; }
    const std::vector<PlacedGlyph>& Glyphs() const { return glyphs_; }
    // What the glyphs ink, in font units; nothing when they ink nothing (spaces).
    const std::optional<Box>& Ink() const { return ink_; }

  private:
    std::unique_ptr<FontFace> face_;
    std::vector<PlacedGlyph> glyphs_;
    std::optional<Box> ink_;
};

}  // namespace molvex::depth
