/*
 * Turns text into palette entries and lays them over a given palette, with one NumberText carrying
 * the position from read to read.
 */
#include "base/colour_map.h"

#include <algorithm>
#include <optional>

#include "base/number_text.h"

namespace molvex {

namespace {

constexpr size_t kMostEntries = 256;

uint8_t Component(long long value) {
    return static_cast<uint8_t>(std::clamp<long long>(value, 0, 255));
}

}  // namespace

ColourMap ReadColourMap(std::string_view text) {
    ColourMap map;
    NumberText numbers(text);
    while (map.entries.size() < kMostEntries && !numbers.Eof()) {
        const std::optional<long long> red = numbers.ReadInteger();
        // A failed read stops the ones after it, so testing blue alone covers all three.
        const std::optional<long long> green = red ? numbers.ReadInteger() : std::nullopt;
        const std::optional<long long> blue = green ? numbers.ReadInteger() : std::nullopt;
        if (!blue) {
            map.malformed = true;
            break;
        }
        // Skipped before the next entry, or a fourth number on the line would become its red.
        numbers.ReadLn();
        map.entries.push_back(Rgb8{Component(*red), Component(*green), Component(*blue)});
    }
    return map;
}

// Only colours are replaced: palette's count stays as passed, even when the map has more entries.
Palette MapOver(const ColourMap& map, Palette palette) {
    std::copy_n(map.entries.begin(), std::min(map.entries.size(), palette.colours.size()),
                palette.colours.begin());
    return palette;
}

}  // namespace molvex
