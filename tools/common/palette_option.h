#pragma once
// --palette, read alike by the tools that hide a picture: the pattern's own colours,
// a random palette by the menu's key 0..8, or a colour map file.

#include <optional>
#include <string>

#include "stereo/palette_choice.h"
#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"

namespace molvex::cli {

// The recolouring keys O, 0..8 and M.
using PaletteChoice = stereo::PaletteChoice;
using PaletteOption = stereo::PaletteSetting;

// "pattern", "random:0" to "random:8" or "map:FILE", the words in any case; nothing
// for any other text.
std::optional<PaletteOption> ParsePaletteOption(const std::string& value);

// Sets a tool's palette, fields palette, randomDigit and colourMapFile, from the
// option's value: only what the choice names changes. Returns why the value is
// refused, or empty.
template <typename Options>
std::string ApplyPaletteOption(const std::string& value, Options& options) {
    const std::optional<PaletteOption> palette = ParsePaletteOption(value);
    if (!palette)
        return "--palette wants pattern, random:0 to random:8 or map:FILE" + NotValue(value);
    options.palette = palette->choice;
    if (palette->choice == PaletteChoice::kRandom) options.randomDigit = palette->randomDigit;
    if (palette->choice == PaletteChoice::kColourMap)
        options.colourMapFile = palette->colourMapFile;
    return {};
}

// --palette, into the options optionsOf(state) finds.
template <typename State, typename OptionsOf>
Option<State> PaletteChoiceOption(OptionsOf optionsOf) {
    return {"palette", true, [optionsOf](const std::string& value, State& state) {
                return ApplyPaletteOption(value, optionsOf(state));
            }};
}

}  // namespace molvex::cli
