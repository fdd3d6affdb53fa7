#include "tools/common/depth_source_options.h"

#include <algorithm>

#include "tools/common/option_values.h"

namespace molvex::cli {

namespace {

constexpr double kMostBevel = 10000;
constexpr double kWidestView = 179;

}  // namespace

bool IsDepthSourceOption(std::string_view option) {
    return std::ranges::any_of(kDepthSourceOptions,
                               [&](const OptionSpec& spec) { return spec.name == option; });
}

std::string ApplyDepthSourceOption(std::string_view option, const std::string& value,
                                   depth::SourceSettings& settings) {
    const std::string name = "--" + std::string(option);
    if (option == "size") {
        const std::optional<PictureSize> size = ParseSize(value);
        if (!size) return name + " wants WxH, each 1 to 16384, such as 1920x1080" + NotValue(value);
        settings.width = size->width;
        settings.height = size->height;
    } else if (option == "font") {
        if (value.empty()) return name + " wants a font file or a font's name";
        settings.font = value;
    } else if (option == "bevel") {
        const std::optional<double> bevel = ParseNumber(value);
        if (!bevel || *bevel < 0 || *bevel > kMostBevel) {
            return name + " wants a number of pixels from 0 to 10000" + NotValue(value);
        }
        settings.bevel = bevel;
    } else if (option == "view") {
        const size_t comma = value.find(',');
        const std::optional<double> yaw =
            comma == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, comma));
        const std::optional<double> pitch =
            comma == std::string::npos ? std::nullopt : ParseNumber(value.substr(comma + 1));
        if (!yaw || !pitch)
            return name + " wants YAW,PITCH in degrees, such as 30,-15" + NotValue(value);
        settings.view.yaw = *yaw;
        settings.view.pitch = *pitch;
    } else if (option == "perspective") {
        const std::optional<double> degrees = ParseNumber(value);
        if (!degrees || *degrees < 1 || *degrees > kWidestView) {
            return name + " wants a field of view from 1 to 179 degrees" + NotValue(value);
        }
        settings.view.perspective = degrees;
    }
    return {};
}

}  // namespace molvex::cli
