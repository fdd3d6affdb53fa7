#pragma once
// While graphics is on, the user looks at the window and the terminal may be the
// one that waits: one short line tells both what the program waits for.

#include <string_view>

namespace molvex {

constexpr std::string_view kRecolourHint = "0..8, M, O, P: colours; any other key: done";
constexpr std::string_view kPaletteMapHint = "Palette map: U up, D down, Q back to the colours";
constexpr std::string_view kShapeMenuHint = "D, S, P, W, C, M, T: shape; any other key: none";
constexpr std::string_view kMessageHint = "Type the message, then Enter; the terminal echoes it";
constexpr std::string_view kAnyKeyBack = "Any key: back to the menu";
constexpr std::string_view kEscapeStops = "; Escape stops";

// Gives the line to the window and the console; an empty line clears it.
void ShowStatus(std::string_view line);

}  // namespace molvex
