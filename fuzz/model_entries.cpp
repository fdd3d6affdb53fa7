// The model loader's fuzz entry: bytes as a model file of one of the common formats,
// read through assimp and drawn by the z-buffer.

#include <cstdio>
#include <cstdlib>
#include <new>

#include "depth/model_depth.h"
#include "depth/model_loader.h"
#include "fuzz/fuzz_entries.h"
#include "image/image_error.h"

namespace molvex::fuzz {

namespace {

constexpr const char* kFormats[] = {"stl", "obj", "ply", "off"};
constexpr int32_t kWidth = 64, kHeight = 48;

}  // namespace

void RunModelLoader(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const char* format = kFormats[data[0] % std::size(kFormats)];
    depth::Mesh mesh;
    try {
        mesh = depth::LoadModelFromMemory(data + 1, size - 1, format, "model");
    } catch (const image::ImageError&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    }
    const depth::View view{static_cast<double>(data[0]), 20,
                           data[0] & 1 ? std::optional(50.0) : std::nullopt};
    const image::Image<float> depth = depth::DrawModelDepth(mesh, view, kWidth, kHeight);
    for (const float z : depth.Pixels()) {
        if (!(z >= 0 && z <= 1)) {
            std::fprintf(stderr, "broken promise: depth %g outside 0..1\n", z);
            std::abort();
        }
    }
}

}  // namespace molvex::fuzz
