#pragma once
// The format of a picture a tool writes, told by the end of its name: what a name
// says it holds is what it holds.

#include <optional>
#include <string>

namespace molvex::cli {

enum class PictureFormat { kPng, kBmp };

// PNG for ".png", a Windows bitmap for ".bmp", in any case; unset for any other name.
std::optional<PictureFormat> FormatNamed(const std::string& name);

// Standard output ("-") and an existing file that is not a regular one (a device, a
// FIFO): outputs written in place, whose name says nothing of what they hold.
bool IsStream(const std::string& name);

// The format an output is written in: a stream's as given, else the one its name
// says; unset for a file whose name says none.
std::optional<PictureFormat> OutputFormat(const std::string& name, PictureFormat streamFormat);

// True when the name ends in ".gif", in any case: an animated GIF.
bool NamesGif(const std::string& name);

// ".png" or ".bmp".
const char* ExtensionOf(PictureFormat format);

// Why a name whose end is no format the tool writes is bad usage.
std::string UnwritableName(const std::string& name);

}  // namespace molvex::cli
