#pragma once
// The largest depth byte of the depth image the classic method reads, for telling
// shifts that reach the repeat width. It is read quickly, as the bytes stand, from
// the 8-bit uncompressed bitmaps the engine is mostly given (every converted input
// is one); any other picture is read through the toolkit's reader.

#include <cstdint>
#include <optional>
#include <string>

namespace molvex::cli {

// Unset when the file cannot be read.
std::optional<uint8_t> LargestDepthByte(const std::string& path);

}  // namespace molvex::cli
