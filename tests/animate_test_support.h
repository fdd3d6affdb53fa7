#pragma once
// molvex-animate's tests: running the built binary, and its pictures and GIFs
// decoded independently of the code that wrote them.

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/tool_runs.h"

namespace molvex::test {

// Runs molvex-animate in the current folder with no display.
ToolRun RunAnimate(const std::vector<std::string>& arguments);

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more);

// Indices of a palette picture, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> indices;
    friend bool operator==(const Frame&, const Frame&) = default;
    uint8_t At(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
};

Frame ReadIndexed(const std::string& path);

// An animated GIF as a viewer shows it: each frame drawn over the one before (the
// frames leave their predecessor in place), its transparent pixels letting it through.
struct Gif {
    std::vector<Frame> frames;
    std::vector<int> delays;
    std::vector<image::Rgb8> palette;  // the global colour map
    bool loopsForever = false;
};

Gif DecodeGif(const std::string& path);

// A palette pattern of four colours a test can recognise: red, green, blue, yellow.
void WriteFourColourPattern(const std::string& path);

}  // namespace molvex::test
