#include "stereo/animation.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "stereo/parallel_rows.h"
#include "stereo/worker_pool.h"

namespace molvex::stereo {

namespace {

// The frames between the next to be taken and the last one claimed, in a ring.
class FrameWindow {
  public:
    FrameWindow(FrameSpan span, int size)
        : span_(span),
          slots_(static_cast<size_t>(size)),
          nextClaim_(span.first),
          nextTake_(span.first) {}

    // The next frame to make, once the window has room for it; nothing when all are
    // claimed or the work has stopped.
    std::optional<int> Claim() {
        std::unique_lock<std::mutex> hold(lock_);
        room_.wait(hold, [&] {
            return stopped_ || nextClaim_ > span_.last ||
                   nextClaim_ < nextTake_ + static_cast<int>(slots_.size());
        });
        if (stopped_ || nextClaim_ > span_.last) return std::nullopt;
        return nextClaim_++;
    }

    void Finish(int frame, Stereogram picture) {
        std::lock_guard<std::mutex> hold(lock_);
        Slot(frame) = std::move(picture);
        ready_.notify_all();
    }

    // The next frame in order: made here when no thread has begun it, else awaited;
    // nothing when the work stopped first.
    std::optional<Stereogram> TakeNext(const FrameMaker& make) {
        std::unique_lock<std::mutex> hold(lock_);
        if (!stopped_ && nextClaim_ == nextTake_) {
            const int frame = nextClaim_++;
            hold.unlock();
            Stereogram picture = make(frame);
            hold.lock();
            ++nextTake_;
            room_.notify_all();
            return picture;
        }
        ready_.wait(hold, [&] { return stopped_ || Slot(nextTake_).has_value(); });
        if (stopped_) return std::nullopt;
        std::optional<Stereogram> picture = std::exchange(Slot(nextTake_), std::nullopt);
        ++nextTake_;
        room_.notify_all();
        return picture;
    }

    void Stop(std::exception_ptr failure) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!failure_) failure_ = failure;
        stopped_ = true;
        room_.notify_all();
        ready_.notify_all();
    }

    std::exception_ptr Failure() {
        std::lock_guard<std::mutex> hold(lock_);
        return failure_;
    }

  private:
    std::optional<Stereogram>& Slot(int frame) {
        return slots_[static_cast<size_t>(frame - span_.first) % slots_.size()];
    }

    FrameSpan span_;
    std::vector<std::optional<Stereogram>> slots_;
    int nextClaim_;
    int nextTake_;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::mutex lock_;
    std::condition_variable room_;
    std::condition_variable ready_;
};

}  // namespace

int StepWithin(FrameSpan span, int frame, int steps) {
    const int count = span.Count();
    return span.first + ((frame + steps - span.first) % count + count) % count;
}

FrameFlow FlowWithin(int threads, size_t bytesPerFrame, size_t bytesBudget) {
    const int count = ThreadCount(threads);
    const size_t fit = bytesBudget / std::max<size_t>(bytesPerFrame, 1);
    FrameFlow flow;
    flow.framesAhead = static_cast<int>(
        std::clamp<size_t>(fit, 1, static_cast<size_t>(count) * kFramesAheadPerThread));
    flow.makers = std::min(count, flow.framesAhead);
    flow.threadsPerFrame = std::max(1, (count + flow.makers - 1) / flow.makers);
    return flow;
}

void MakeFramesInOrder(FrameSpan span, int threads, const FrameMaker& make, const FrameTaker& take,
                       int framesAhead) {
    if (span.Count() <= 0) return;
    const int count = std::min(ThreadCount(threads), span.Count());
    FrameWindow window(span, framesAhead > 0 ? framesAhead : count * kFramesAheadPerThread);
    // count helpers make the frames while the calling thread hands them on, making
    // one itself when no helper has begun it, so the frames come with or without
    // free workers.
    ShareWork(count, [&](int worker) {
        try {
            if (worker != 0) {
                while (const std::optional<int> frame = window.Claim()) {
                    window.Finish(*frame, make(*frame));
                }
                return;
            }
            for (int frame = span.first; frame <= span.last; ++frame) {
                std::optional<Stereogram> picture = window.TakeNext(make);
                if (!picture) break;
                take(frame, *picture);
            }
        } catch (...) {
            window.Stop(std::current_exception());
        }
        window.Stop(nullptr);
    });
    if (std::exception_ptr failure = window.Failure()) std::rethrow_exception(failure);
}

}  // namespace molvex::stereo
