#pragma once
// Depth images and patterns as the hide engine reads them. Bitmaps of 1, 4 and 8
// bits per pixel go to it as they stand, so that they are read exactly as MOLVEX
// reads them; PNG files, netpbm files and bitmaps of 24 and 32 bits per pixel are
// first made into 8-bit bitmaps, which the engine reads from memory.

#include <cstdint>
#include <string>

#include "platform/memory_files.h"

namespace molvex::cli {

enum class InputRole { kDepth, kPattern };

struct PreparedInput {
    std::string path;        // as the user gave it
    std::string layerName;   // the file the engine opens
    KeptInMemory converted;  // the 8-bit bitmap made from it, if any
};

// Refuses (Failure) an input that cannot be opened or whose kind is not read;
// the engine's own run-time errors (ProgramEnd) may also come out of a conversion.
PreparedInput PrepareInput(const std::string& path, InputRole role);

}  // namespace molvex::cli
