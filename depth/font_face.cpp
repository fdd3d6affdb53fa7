/*
 * Opens a font through FreeType and reads its measures, glyph numbers and outlines in unscaled
 * font units. The constructor either leaves library and face open for the destructor to close, or
 * throws with neither left open.
 */
#include "depth/font_face.h"

#include FT_ADVANCES_H

#include "image/image_error.h"

namespace molvex::depth {

FontFace::FontFace(const std::string& file) : file_(file) {
    if (FT_Init_FreeType(&library_) != 0) image::FailImage(file, "FreeType cannot start");
    if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
        // The destructor does not run when the constructor throws, so each failure closes by hand
        // what is open by then.
        FT_Done_FreeType(library_);
        image::FailImage(file, "not a font FreeType can read");
    }
    if (!FT_IS_SCALABLE(face_)) {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
        image::FailImage(file, "a bitmap font; letters are drawn from outlines");
    }
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
}

FontFace::~FontFace() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

double FontFace::LineHeight() const {
    if (face_->height > 0) return face_->height;
    return face_->ascender - face_->descender;
}

FT_UInt FontFace::GlyphIndex(char32_t character) const {
    return FT_Get_Char_Index(face_, character);
}

double FontFace::Advance(FT_UInt glyph, FT_UInt next) const {
    FT_Fixed advance = 0;
    // With FT_LOAD_NO_SCALE the advance comes in font units rather than 16.16 pixels, so the
    // unscaled kerning can be added to it directly.
    FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance);
    double move = static_cast<double>(advance);
    if (next != 0 && FT_HAS_KERNING(face_)) {
        FT_Vector kerning{};
        if (FT_Get_Kerning(face_, glyph, next, FT_KERNING_UNSCALED, &kerning) == 0) {
            move += static_cast<double>(kerning.x);
        }
    }
    return move;
}

FT_Outline& FontFace::Outline(FT_UInt glyph) const {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0 ||
        face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        image::FailImage(file_, "glyph " + std::to_string(glyph) + " cannot be read");
    }
    return face_->glyph->outline;
}

}  // namespace molvex::depth
