#pragma once
// Playing an animation live in the MOLVEX window: frames are made as they are shown,
// at the frame rate asked for, and the keys pause, step, change the depth and
// recolour as the menu's recolouring keys do.

#include "stereo/animation.h"
#include "stereo/recolouring.h"
#include "tools/molvex_animate/frame_maker.h"

namespace molvex::animate {

struct PlaySettings {
    stereo::FrameSpan span;
    int32_t width = 0, height = 0;
    int fps = 20;
    int threads = 0;         // rows of each frame on this many threads (0: every core)
    bool benchmark = false;  // kBenchmarkFrames as fast as they come, then the rate
};

constexpr int kBenchmarkFrames = 300;

// The exit status: 0 when the window was closed or Escape or Q pressed, 1 with a
// message on stderr when there is no display.
int Play(FrameMaker& maker, stereo::Recolouring& palette, const PlaySettings& settings);

}  // namespace molvex::animate
