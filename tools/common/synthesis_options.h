#pragma once
// The options every tool that makes or reads stereograms by the constrained synthesis
// shares, declared once with their values' rules and refusals: each tool adds them to
// its own table with where each value goes (set(state, value), or set(state) for a
// flag).

#include <cstdint>
#include <string_view>

#include "tools/common/option_kinds.h"
#include "tools/common/option_values.h"
#include "tools/common/synthesis_values.h"

namespace molvex::cli {

// The most threads a tool is asked to use.
constexpr int kMostThreads = 1024;

// --near=white|black: whether black is nearest.
template <typename State, typename Set>
Option<State> NearOption(Set set) {
    return ParsedOption<State>("near", "white or black", ParseNearBlack, set);
}

// --depth=MU: the depth of field, 0 to 1.
template <typename State, typename Set>
Option<State> DepthOfFieldOption(Set set) {
    return ParsedOption<State>("depth", "a number from 0 to 1", ParseDepthOfField, set);
}

// --oversample=N: 1, 2, 4 or 8.
template <typename State, typename Set>
Option<State> OversampleOption(Set set) {
    return ParsedOption<State>("oversample", "1, 2, 4 or 8", ParseOversample, set);
}

// --cross-eyed.
template <typename State, typename Set>
Option<State> CrossEyedOption(Set set) {
    return FlagOption<State>("cross-eyed", set);
}

// --seed=N: a 32-bit seed.
template <typename State, typename Set>
Option<State> SeedOption(Set set) {
    return ParsedOption<State>("seed", "a whole number from 0 to 4294967295", ParseSeed, set);
}

// --threads=N: 1 to kMostThreads.
template <typename State, typename Set>
Option<State> ThreadsOption(Set set) {
    return WholeOption<State>("threads", 1, kMostThreads, set);
}

}  // namespace molvex::cli
