#pragma once
// The names of the frames of a sequence: printf-style numbered names for depth
// frames read in, such as "frames/f%04d.png", and the numbered files of a folder
// written out.

#include <optional>
#include <string>
#include <string_view>

namespace molvex::stereo {

// True when name holds a conversion such as %d or %04d (a %% alone does not count).
bool IsNumberedName(std::string_view name);

// Why name is no usable numbered name, or nothing when it is: exactly one
// conversion %d with an optional 0 flag and width below 10, and %% for a percent
// sign anywhere.
std::optional<std::string> NumberedNameProblem(std::string_view name);

// The name of frame number in a usable numbered name.
std::string NumberedName(std::string_view name, int number);

// "f0007.png" for frame 7 with extension "png"; more digits past 9999.
std::string FrameFileName(int frame, std::string_view extension);

}  // namespace molvex::stereo
