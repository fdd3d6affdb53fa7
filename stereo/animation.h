#pragma once
// The frames of an animation made on a few threads, each frame whole on one thread,
// and handed on in order. Only a bounded number of frames is made ahead of the one
// being handed on, so memory stays a few frames however long the sequence.

#include <functional>

#include "stereo/constrained_synthesis.h"

namespace molvex::stereo {

// Frame numbers first..last, inclusive.
struct FrameSpan {
    int first = 0;
    int last = -1;
    int Count() const { return last - first + 1; }
};

using FrameMaker = std::function<Stereogram(int frame)>;
using FrameTaker = std::function<void(int frame, Stereogram& picture)>;

// Frames made or finished but not yet taken, per thread, unless told.
constexpr int kFramesAheadPerThread = 2;

// Calls make(frame) for every frame of span on up to ThreadCount(threads) threads,
// the calling one among them, and take(frame, picture) on the calling thread in
// order of frame. At most framesAhead frames (kFramesAheadPerThread per thread when
// 0) are being made or wait to be taken at any time, besides the one being taken.
// An exception thrown by either stops the making of further frames and is rethrown
// here.
void MakeFramesInOrder(FrameSpan span, int threads, const FrameMaker& make, const FrameTaker& take,
                       int framesAhead = 0);

}  // namespace molvex::stereo
