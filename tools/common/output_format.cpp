#include "tools/common/output_format.h"

#include <string_view>

#include "tools/common/option_values.h"

namespace molvex::cli {

namespace {

bool EndsIn(const std::string& name, std::string_view extension) {
    return name.size() >= extension.size() &&
           Lowercase(std::string_view(name).substr(name.size() - extension.size())) == extension;
}

}  // namespace

std::optional<PictureFormat> FormatNamed(const std::string& name) {
    if (EndsIn(name, ".png")) return PictureFormat::kPng;
    if (EndsIn(name, ".bmp")) return PictureFormat::kBmp;
    return std::nullopt;
}

const char* ExtensionOf(PictureFormat format) {
    return format == PictureFormat::kPng ? ".png" : ".bmp";
}

std::string UnwritableName(const std::string& name) {
    return "'" + name + "' names no format written here: end it in .png (PNG) or .bmp (bitmap)";
}

}  // namespace molvex::cli
