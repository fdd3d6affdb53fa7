#pragma once
// Checks of a model file's header made before assimp reads it, for the headers on
// which its readers would not return (a PLY header without end) or would ask for
// memory the file cannot fill (counts of billions in a file of a few bytes).

#include <cstdint>
#include <string>
#include <string_view>

namespace molvex::depth {

// How much of a file's start the checks look at.
inline constexpr size_t kModelHeadBytes = 64 * 1024;

// The format assimp reads a file as: by its extension (such as "ply", in lower case),
// or by its contents when the extension is none it knows (an empty extension).
struct ModelFormat {
    std::string extension;
    bool Is(std::string_view name) const { return extension.empty() || extension == name; }
};

// Throws ImageError naming the file when head, the start of a file of fileSize bytes
// read as format, is a PLY header with no end_header, or a PLY or OFF header
// counting more elements than the file has bytes (every element takes at least one).
void RefuseHostileHeader(std::string_view head, uint64_t fileSize, const ModelFormat& format,
                         const std::string& name);

// True for a model file in a text form whose counts and indices assimp reads as
// numbers (PLY in text, OFF), which RefuseOverlongNumbers should see whole.
bool IsTextModel(std::string_view head, const ModelFormat& format);

// Throws ImageError naming the file when the text holds a whole number (or the whole
// part of one) of more than 18 digits: assimp's readers wrap such numbers round,
// and an index wrapped into billions sizes an array by it.
void RefuseOverlongNumbers(std::string_view text, const std::string& name);

}  // namespace molvex::depth
