#include "image/picture_signature.h"

#include <cstring>

#include "image/picture_reader.h"

namespace molvex::image {

namespace {

bool StartsWith(const uint8_t* bytes, size_t count, size_t at, const char* text) {
    const size_t length = std::strlen(text);
    return count >= at + length && std::memcmp(bytes + at, text, length) == 0;
}

}  // namespace

FileKind KindBySignature(const uint8_t* bytes, size_t count) {
    if (HasPngSignature(bytes, count)) return FileKind::kPng;
    if (HasPnmSignature(bytes, count)) return FileKind::kNetpbm;
    // Start of image, then the first marker's own 0xFF.
    if (StartsWith(bytes, count, 0, "\xFF\xD8\xFF")) return FileKind::kJpeg;
    // A RIFF file whose form is WEBP; the size between them is the container's.
    if (StartsWith(bytes, count, 0, "RIFF") && StartsWith(bytes, count, 8, "WEBP")) {
        return FileKind::kWebp;
    }
    if (StartsWith(bytes, count, 0, "BM")) return FileKind::kBitmap;
    return FileKind::kUnknown;
}

std::string NotAPicture(const std::string& name) {
    return name + ": not a picture (PNG, JPEG, WebP, Windows bitmap or netpbm)";
}

}  // namespace molvex::image
