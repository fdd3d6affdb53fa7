#pragma once
// The values of the options that set the constrained synthesis, alike in every tool
// that makes stereograms by it. Each returns nothing for text it refuses; the caller
// words the message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace molvex::cli {

// --near: "white" (false) or "black" (true), in any case: which end of the depth
// image is nearest.
std::optional<bool> ParseNearBlack(std::string_view text);

// --depth: the depth of field mu, a number from 0 to 1.
std::optional<double> ParseDepthOfField(std::string_view text);

// --oversample: 1, 2, 4 or 8.
std::optional<int> ParseOversample(std::string_view text);

// The one rule on a picture's width: it must hold the repeat width, which must be
// at least a pixel. Returns why "name: ..." cannot be drawn, or empty when it can.
std::string RepeatWidthRefusal(const std::string& name, int32_t width, double repeatWidth);

// A width in pixels as the tools show it, "97.5 px".
std::string FormatPixels(double pixels);

}  // namespace molvex::cli
