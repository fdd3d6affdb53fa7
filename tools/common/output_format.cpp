/*
 * Decides a picture's format from its output name, unless the name leads to a stream, which takes
 * the format the caller gives.
 */
#include "tools/common/output_format.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "tools/common/option_values.h"

namespace molvex::cli {

namespace {

bool EndsIn(const std::string& name, std::string_view extension) {
    // The length test comes first because the subtraction would wrap for a name shorter than the
    // extension. Only the name is lowered, so extension must be given in lower case.
    return name.size() >= extension.size() &&
           Lowercase(std::string_view(name).substr(name.size() - extension.size())) == extension;
}

}  // namespace

std::optional<PictureFormat> FormatNamed(const std::string& name) {
    if (EndsIn(name, ".png")) return PictureFormat::kPng;
    if (EndsIn(name, ".bmp")) return PictureFormat::kBmp;
    return std::nullopt;
}

bool NamesGif(const std::string& name) {
    return EndsIn(name, ".gif");
}

bool IsStream(const std::string& name) {
    if (name == "-") return true;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    // status follows symbolic links, so a link to a device counts as a stream. A missing file does
    // not, and its name then decides the format.
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

std::optional<PictureFormat> OutputFormat(const std::string& name, PictureFormat streamFormat) {
    // Asked before the name is looked at: a FIFO called "out.png" still gets streamFormat.
    if (IsStream(name)) return streamFormat;
    return FormatNamed(name);
}

const char* ExtensionOf(PictureFormat format) {
    return format == PictureFormat::kPng ? ".png" : ".bmp";
}

std::string UnwritableName(const std::string& name) {
    return "'" + name + "' names no format written here: end it in .png (PNG) or .bmp (bitmap)";
}

}  // namespace molvex::cli
