#include "stereo/read_ahead_depth_rows.h"

#include <algorithm>
#include <stdexcept>

namespace molvex::stereo {

ReadAheadDepthRows::ReadAheadDepthRows(std::unique_ptr<DepthRows> source, int32_t rowsAhead)
    : source_(std::move(source)),
      width_(source_->Width()),
      height_(source_->Height()),
      rowsAhead_(std::max(1, std::min(rowsAhead, std::max(height_, 1)))),
      ring_(static_cast<size_t>(rowsAhead_) * static_cast<size_t>(std::max(width_, 0))),
      reader_([this] { ReadAll(); }) {}

ReadAheadDepthRows::~ReadAheadDepthRows() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

float* ReadAheadDepthRows::Slot(int32_t row) {
    return ring_.data() + static_cast<size_t>(row % rowsAhead_) * static_cast<size_t>(width_);
}

// The slot of row filled_ is free while fewer than rowsAhead_ rows wait in the ring,
// and only this thread writes it, so the source reads into it without the lock.
void ReadAheadDepthRows::ReadAll() {
    for (int32_t row = 0; row < height_; ++row) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [&] { return stopping_ || filled_ - taken_ < rowsAhead_; });
            if (stopping_) return;
        }
        std::exception_ptr failure;
        try {
            source_->Read(Slot(row));
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (failure) {
                failure_ = failure;
            } else {
                ++filled_;
            }
        }
        changed_.notify_all();
        if (failure) return;
    }
}

void ReadAheadDepthRows::Read(float* z) {
    std::unique_lock<std::mutex> hold(lock_);
    if (taken_ >= height_) throw std::logic_error("depth rows read past the last row");
    changed_.wait(hold, [&] { return filled_ > taken_ || failure_; });
    if (filled_ == taken_) std::rethrow_exception(failure_);
    std::copy_n(Slot(taken_), width_, z);
    ++taken_;
    hold.unlock();
    changed_.notify_all();
}

}  // namespace molvex::stereo
