#pragma once
// What kind of picture a file holds, from its first bytes: the reader goes by these
// signatures alone, whatever the file is named.

#include <cstddef>
#include <cstdint>
#include <string>

namespace molvex::image {

enum class FileKind { kPng, kJpeg, kWebp, kNetpbm, kBitmap, kUnknown };

// Enough of a file's start to tell every kind apart.
constexpr size_t kSignatureBytes = 12;

FileKind KindBySignature(const uint8_t* bytes, size_t count);

// The one line for a file that is none of the kinds read: "name: not a picture
// (PNG, JPEG, WebP, Windows bitmap or netpbm)".
std::string NotAPicture(const std::string& name);

}  // namespace molvex::image
