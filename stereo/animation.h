#pragma once
// The frames of an animation made on a few threads, each frame whole on one thread,
// and handed on in order. Only a bounded number of frames is made ahead of the one
// being handed on, so memory stays a few frames however long the sequence.

#include <cstddef>
#include <functional>

#include "stereo/constrained_synthesis.h"

namespace molvex::stereo {

// Frame numbers first..last, inclusive.
struct FrameSpan {
    int first = 0;
    int last = -1;
    int Count() const { return last - first + 1; }
};

// The frame steps after frame (before it when steps is negative), going round the
// span as a player loops: the last frame is followed by the first. span holds at
// least one frame; frame need not lie in it.
int StepWithin(FrameSpan span, int frame, int steps);

using FrameMaker = std::function<Stereogram(int frame)>;
using FrameTaker = std::function<void(int frame, Stereogram& picture)>;

// Frames made or finished but not yet taken, per thread, unless told.
constexpr int kFramesAheadPerThread = 2;

// Calls make(frame) for every frame of span on up to ThreadCount(threads) workers,
// and take(frame, picture) on the calling thread in order of frame; the calling
// thread makes the next frame itself when no worker has begun it. At most framesAhead frames
// (kFramesAheadPerThread per thread when 0) are being made or wait to be taken at any time, besides
// the one being taken. An exception thrown by either stops the making of further frames and is
// rethrown here. How a run of frames shares the threads and a memory budget: makers frames made at
// once, each on threadsPerFrame threads, and at most framesAhead made or being made
// beyond the one being handed on.
struct FrameFlow {
    int makers = 1;
    int threadsPerFrame = 1;
    int framesAhead = 1;
};

// Frames of bytesPerFrame each (all a frame holds while it is made), on
// ThreadCount(threads) threads: as many frames at once as the threads allow
// (kFramesAheadPerThread each) and bytesBudget holds, at least one; the threads left
// over go to the rows of each frame, rounded up so that none is left idle (a frame's
// rows take only the workers that are free). The outcome is the same for every flow.
FrameFlow FlowWithin(int threads, size_t bytesPerFrame, size_t bytesBudget);

void MakeFramesInOrder(FrameSpan span, int threads, const FrameMaker& make, const FrameTaker& take,
                       int framesAhead = 0);

}  // namespace molvex::stereo
