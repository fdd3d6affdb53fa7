/*
 * Drains a PictureReader row by row into indices with a palette, or into 8-bit colours for a
 * colour picture, and the entry points decide what becomes of the colours. ReadPattern always
 * reduces them; ReadFullColourPattern does so only when 256 or fewer are found. The rows are taken
 * just once, so a reader handed in must still stand at its top row.
 */
#include "image/pattern_reader.h"

#include <vector>

#include "base/colour.h"
#include "image/colour_reduction.h"
#include "image/sample_scaling.h"

namespace molvex::image {

namespace {

// A palette or grey picture's indices, or a colour one's colours.
std::variant<IndexedImage, RgbImage> ReadPatternRows(PictureReader& reader) {
    const PictureInfo info = reader.Info();
    const auto width = static_cast<size_t>(info.width);
    // ReadRow fills the colours even for a picture kept by its indices, so this buffer is always
    // needed.
    std::vector<uint16_t> rgb(3 * width);
    IndexedImage pattern;
    pattern.resolution = info.resolution;
    if (info.kind != SampleKind::kColour) {
        pattern.indices = Image<uint8_t>(info.width, info.height);
        pattern.palette = info.kind == SampleKind::kIndexed ? info.palette : GreyRamp();
        for (int32_t y = 0; y < info.height; ++y) {
            uint8_t* indices = pattern.indices.Row(y);
            reader.ReadRow(rgb.data(), indices);
            // ReadRow gives indices for indexed pictures alone. Grey ones get theirs here from
            // red, which equals green and blue: a stored 200 arrives as 51400 and comes back as
            // 200, its place in the ramp.
            if (info.kind == SampleKind::kGrey) {
                for (size_t x = 0; x < width; ++x) indices[x] = Scale16To8(rgb[3 * x]);
            }
        }
        return pattern;
    }
    RgbImage colours(info.width, info.height);
    for (int32_t y = 0; y < info.height; ++y) {
        reader.ReadRow(rgb.data());
        Rgb8* row = colours.Row(y);
        for (size_t x = 0; x < width; ++x) {
            row[x] = Rgb8{Scale16To8(rgb[3 * x]), Scale16To8(rgb[3 * x + 1]),
                          Scale16To8(rgb[3 * x + 2])};
        }
    }
    return colours;
}

IndexedImage Reduced(const RgbImage& colours, Resolution resolution, const std::string& name) {
    IndexedImage pattern = ReduceColours(colours.View(), name);
    // ReduceColours is given pixels alone, so the resolution is set afterwards.
    pattern.resolution = resolution;
    return pattern;
}

}  // namespace

IndexedImage ReadPattern(PictureReader& reader, const std::string& name) {
    std::variant<IndexedImage, RgbImage> read = ReadPatternRows(reader);
    if (auto* colours = std::get_if<RgbImage>(&read))
        return Reduced(*colours, reader.Info().resolution, name);
    return std::get<IndexedImage>(std::move(read));
}

IndexedImage ReadPattern(const std::string& path, ReadLimits limits) {
    PictureReader reader(path, limits);
    return ReadPattern(reader, path);
}

std::variant<IndexedImage, RgbImage> ReadFullColourPattern(const std::string& path,
                                                           ReadLimits limits) {
    PictureReader reader(path, limits);
    std::variant<IndexedImage, RgbImage> read = ReadPatternRows(reader);
    const auto* colours = std::get_if<RgbImage>(&read);
    if (colours && HoldsAtMost256Colours(colours->View()))
        return Reduced(*colours, reader.Info().resolution, path);
    return read;
}

}  // namespace molvex::image
