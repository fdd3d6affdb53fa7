#include "stereo/animation.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "stereo/parallel_rows.h"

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

    // Waits for the next frame in order; nothing when the work stopped first.
    std::optional<Stereogram> TakeNext() {
        std::unique_lock<std::mutex> hold(lock_);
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

void MakeFramesInOrder(FrameSpan span, int threads, const FrameMaker& make,
                       const FrameTaker& take) {
    if (span.Count() <= 0) return;
    const int workers = std::min(ThreadCount(threads), span.Count());
    FrameWindow window(span, workers * kFramesAheadPerThread);
    const auto work = [&] {
        try {
            while (const std::optional<int> frame = window.Claim()) {
                window.Finish(*frame, make(*frame));
            }
        } catch (...) {
            window.Stop(std::current_exception());
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i) pool.emplace_back(work);
    try {
        for (int frame = span.first; frame <= span.last; ++frame) {
            std::optional<Stereogram> picture = window.TakeNext();
            if (!picture) break;
            take(frame, *picture);
        }
    } catch (...) {
        window.Stop(std::current_exception());
    }
    window.Stop(nullptr);
    for (std::thread& thread : pool) thread.join();
    if (std::exception_ptr failure = window.Failure()) std::rethrow_exception(failure);
}

}  // namespace molvex::stereo
