// sphere_stereogram OUTPUT.png: a sphere, drawn as a depth map in memory, hidden in a
// stereogram of random dots, written as a PNG file.

#include <cmath>
#include <cstdio>
#include <exception>

#include "image/image.h"
#include "image/picture_writers.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/depth_rows.h"
#include "stereo/random_dots.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: sphere_stereogram OUTPUT.png\n", stderr);
        return 2;
    }
    namespace image = molvex::image;
    namespace stereo = molvex::stereo;
    constexpr int width = 640, height = 400;

    // Depth 0 is the far plane, 1 the nearest: a sphere in front of a flat ground.
    image::Image<float> depth(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x - width / 2.0) / 150, dy = (y - height / 2.0) / 150;
            const double r2 = dx * dx + dy * dy;
            depth.At(x, y) = r2 < 1 ? static_cast<float>(std::sqrt(1 - r2)) : 0.0f;
        }
    }

    stereo::SynthesisSettings settings;
    settings.model.farSeparation = 100;  // pixels: the pattern repeats this often
    const image::IndexedImage dots =
        stereo::RandomDots(16, static_cast<int32_t>(settings.model.farSeparation), height, 1);
    try {
        stereo::DepthImageRows rows(depth);
        const stereo::Stereogram picture = stereo::SynthesizeConstrained(rows, dots, settings);
        image::WritePng(argv[1], picture.indexed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sphere_stereogram: %s\n", error.what());
        return 1;
    }
    std::printf("%s: %d x %d, the sphere hidden in 16 colours of dots\n", argv[1], width, height);
    return 0;
}
