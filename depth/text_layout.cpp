/*
 * Places glyphs line by line in font units. A pen runs along each line from 0; then the line's ink
 * is measured and its glyphs are shifted to centre it. The shifted boxes are joined into one for
 * the whole text, so that it agrees with the stored positions.
 */
#include "depth/text_layout.h"

#include FT_BBOX_H

#include <algorithm>

#include "depth/text_lines.h"

namespace molvex::depth {

namespace {

void Include(std::optional<Box>& box, const std::optional<Box>& part) {
    if (!part) return;
    // The first part is taken whole: growing from a box of zeros would draw the origin in.
    if (!box) {
        box = part;
        return;
    }
    box->left = std::min(box->left, part->left);
    box->bottom = std::min(box->bottom, part->bottom);
    box->right = std::max(box->right, part->right);
    box->top = std::max(box->top, part->top);
}

// The exact bounds of the glyph's curves (not of its control points), at the pen.
std::optional<Box> GlyphInk(const FontFace& face, const PlacedGlyph& glyph) {
    FT_Outline& outline = face.Outline(glyph.index);
    if (outline.n_points == 0) return std::nullopt;
    FT_BBox bounds{};
    FT_Outline_Get_BBox(&outline, &bounds);
    return Box{glyph.x + bounds.xMin, glyph.y + bounds.yMin, glyph.x + bounds.xMax,
               glyph.y + bounds.yMax};
}

}  // namespace

TextLayout::TextLayout(const std::string& fontFile, std::string_view text)
    : face_(std::make_unique<FontFace>(fontFile)) {
    const double lineHeight = face_->LineHeight();
    double baseline = 0;
    for (const std::u32string& line : TextLines(text)) {
        const size_t start = glyphs_.size();
        double pen = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const FT_UInt index = face_->GlyphIndex(line[i]);
            const FT_UInt next = i + 1 < line.size() ? face_->GlyphIndex(line[i + 1]) : 0;
            glyphs_.push_back({index, pen, baseline});
            pen += face_->Advance(index, next);
        }
        std::optional<Box> lineInk;
        for (size_t i = start; i < glyphs_.size(); ++i)
            Include(lineInk, GlyphInk(*face_, glyphs_[i]));
        // Ink from 2 to 10 has its centre at 6 and ends up from -4 to 4. A line without ink is
        // centred by half the pen's travel instead.
        const double centre = lineInk ? (lineInk->left + lineInk->right) / 2 : pen / 2;
        for (size_t i = start; i < glyphs_.size(); ++i) glyphs_[i].x -= centre;
        if (lineInk) {
            lineInk->left -= centre;
            lineInk->right -= centre;
        }
        Include(ink_, lineInk);
        // With y up, the next line lies lower; an empty line takes its height too.
        baseline -= lineHeight;
    }
}

}  // namespace molvex::depth
