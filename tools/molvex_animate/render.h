#pragma once
// Rendering a span of frames to the files of an animation: one animated GIF written
// frame by frame, numbered pictures in a folder, or one frame as a picture. Each
// output is an image::OutputFile: never left half written, and "-" is standard
// output. A folder render that fails removes the folders it made.

#include <functional>
#include <string>

#include "image/image.h"
#include "stereo/animation.h"
#include "tools/molvex_animate/cli_options.h"
#include "tools/molvex_animate/frame_maker.h"

namespace molvex::animate {

struct RenderPlan {
    stereo::FrameSpan span;
    int32_t width = 0, height = 0;
    int threads = 0;  // frames made at once (0: every core)
    int fps = 20;
    FrameFormat format = FrameFormat::kPng;
    std::string output;
    // Told as each frame is written, in order.
    std::function<void(int frame)> frameWritten = [](int) {};
};

// Throws ImageError naming the output (or a depth frame) that fails.
void RenderGif(const FrameMaker& maker, const RenderPlan& plan);
void RenderFolder(const FrameMaker& maker, const RenderPlan& plan);
// The span's first frame as one PNG or bitmap (plan.format).
void RenderPicture(const FrameMaker& maker, const RenderPlan& plan);

// The GIF delay in hundredths of a second nearest to 1/fps.
int DelayCentiseconds(int fps);

}  // namespace molvex::animate
