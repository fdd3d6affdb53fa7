/*
 * Reads the values of the options that shape a depth map drawn from text or a model. Each Apply
 * function parses its value first, then either stores it and returns an empty string, or returns a
 * refusal and leaves the settings as they were. One table ties the option names to these
 * functions, and both public functions return views of that table rather than copies.
 */
#include "tools/common/depth_source_options.h"

#include "tools/common/option_values.h"

namespace molvex::cli {

namespace {

constexpr double kMostBevel = 10000;
constexpr double kWidestView = 179;

using Settings = depth::SourceSettings;

std::string ApplySize(const std::string& value, Settings& settings) {
    const std::optional<PictureSize> size = ParseSize(value);
    if (!size) return "--size wants WxH, each 1 to 16384, such as 1920x1080" + NotValue(value);
    settings.width = size->width;
    settings.height = size->height;
    return {};
}

std::string ApplyFont(const std::string& value, Settings& settings) {
    if (value.empty()) return "--font wants a font file or a font's name";
    settings.font = value;
    return {};
}

std::string ApplyBevel(const std::string& value, Settings& settings) {
    const std::optional<double> bevel = ParseNumber(value);
    if (!bevel || *bevel < 0 || *bevel > kMostBevel) {
        return "--bevel wants a number of pixels from 0 to 10000" + NotValue(value);
    }
    // The optional itself is stored, so a bevel of 0 stays distinct from no bevel given.
    settings.bevel = bevel;
    return {};
}

// Splits at the first comma: "30,-15" gives yaw 30 and pitch -15. A second comma stays in the
// pitch text, where ParseNumber refuses it. Neither angle is held to a range here.
std::string ApplyView(const std::string& value, Settings& settings) {
    const size_t comma = value.find(',');
    const std::optional<double> yaw =
        comma == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, comma));
    const std::optional<double> pitch =
        comma == std::string::npos ? std::nullopt : ParseNumber(value.substr(comma + 1));
    if (!yaw || !pitch)
        return "--view wants YAW,PITCH in degrees, such as 30,-15" + NotValue(value);
    settings.view.yaw = *yaw;
    settings.view.pitch = *pitch;
    return {};
}

std::string ApplyPerspective(const std::string& value, Settings& settings) {
    const std::optional<double> degrees = ParseNumber(value);
    if (!degrees || *degrees < 1 || *degrees > kWidestView) {
        return "--perspective wants a field of view from 1 to 179 degrees" + NotValue(value);
    }
    settings.view.perspective = degrees;
    return {};
}

// The size first, for DepthDrawingOptions to leave out.
const Option<Settings> kTable[] = {
    {"size", true, ApplySize},
    {"font", true, ApplyFont},
    {"bevel", true, ApplyBevel},
    {"view", true, ApplyView},
    {"perspective", true, ApplyPerspective},
};

}  // namespace

std::span<const Option<depth::SourceSettings>> DepthSourceOptions() {
    return kTable;
}

std::span<const Option<depth::SourceSettings>> DepthDrawingOptions() {
    // Drops the first entry by position, not by name, so a reordered table would leave out another
    // option.
    return std::span(kTable).subspan(1);
}

}  // namespace molvex::cli
