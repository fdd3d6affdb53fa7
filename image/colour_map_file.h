#pragma once
// Colour-map files (see base/colour_map.h for their text) read from a path.

#include <string>

#include "base/colour_map.h"

namespace molvex::image {

// The map in the file at path, read from its first 16 MiB as the program reads colour
// maps. A malformed number is reported in the result, not thrown. Throws ImageError
// ("path: cannot open: reason") when the file cannot be opened or read.
ColourMap ReadColourMapFile(const std::string& path);

// The words for a map whose text holds something that is no number, as the tools
// report it: "path: text that is not a number".
std::string MalformedColourMapMessage(const std::string& path);

}  // namespace molvex::image
