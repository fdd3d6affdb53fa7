#pragma once
// The format of a picture a tool writes, told by the end of its name: what a name
// says it holds is what it holds.

#include <optional>
#include <string>

namespace molvex::cli {

enum class PictureFormat { kPng, kBmp };

// PNG for ".png", a Windows bitmap for ".bmp", in any case; unset for any other name.
std::optional<PictureFormat> FormatNamed(const std::string& name);

// ".png" or ".bmp".
const char* ExtensionOf(PictureFormat format);

// Why a name whose end is no format the tool writes is bad usage.
std::string UnwritableName(const std::string& name);

}  // namespace molvex::cli
