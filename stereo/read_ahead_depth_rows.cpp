#include "stereo/read_ahead_depth_rows.h"

#include <algorithm>
#include <stdexcept>

namespace molvex::stereo {

ReadAheadDepthRows::ReadAheadDepthRows(std::unique_ptr<DepthRows> source, int32_t rowsAhead)
    : source_(std::move(source)),
      width_(source_->Width()),
      height_(source_->Height()),
      rowsAhead_(std::max(1, std::min(rowsAhead, std::max(height_, 1)))),
      ring_(static_cast<size_t>(rowsAhead_) * static_cast<size_t>(std::max(width_, 0))) {
    Start();
}

ReadAheadDepthRows::~ReadAheadDepthRows() {
    Stop();
}

void ReadAheadDepthRows::Start() {
    filled_ = 0;
    taken_ = 0;
    stopping_ = false;
    readHere_ = false;
    failure_ = nullptr;
    reader_.emplace([this] { ReadAll(); });
}

void ReadAheadDepthRows::Stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    roomMade_.notify_all();
    reader_.reset();
}

void ReadAheadDepthRows::Rewind() {
    if (!source_->Rewindable()) DepthRows::Rewind();
    Stop();
    source_->Rewind();
    Start();
}

float* ReadAheadDepthRows::Slot(int32_t row) {
    return ring_.data() + static_cast<size_t>(row % rowsAhead_) * static_cast<size_t>(width_);
}

// The slot of row filled_ is free while fewer than rowsAhead_ rows wait in the ring,
// and only this thread writes it, so the source reads into it without the lock.
// Each side wakes the other only when it sleeps, and a full ring is refilled from
// half empty, so that a row handed on is not a system call each way.
void ReadAheadDepthRows::ReadAll() {
    for (int32_t row = 0; row < height_; ++row) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            if (filled_ - taken_ >= rowsAhead_) {
                readerWaits_ = true;
                roomMade_.wait(hold,
                               [&] { return stopping_ || filled_ - taken_ <= rowsAhead_ / 2; });
                readerWaits_ = false;
            }
            if (stopping_) return;
        }
        std::exception_ptr failure;
        try {
            source_->Read(Slot(row));
        } catch (...) {
            failure = std::current_exception();
        }
        bool wake = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (failure) {
                failure_ = failure;
            } else {
                ++filled_;
            }
            wake = takerWaits_;
        }
        if (wake) rowsReady_.notify_one();
        if (failure) return;
    }
}

void ReadAheadDepthRows::Read(float* z) {
    std::unique_lock<std::mutex> hold(lock_);
    if (taken_ >= height_) throw std::logic_error("depth rows read past the last row");
    // Nothing read yet and no worker has begun: every worker is busy, perhaps with
    // the very work waiting here, so the rows are read on this thread from now on.
    if (!readHere_ && filled_ == 0 && !failure_ && reader_->Withdraw()) readHere_ = true;
    if (readHere_) {
        hold.unlock();
        source_->Read(z);
        hold.lock();
        ++taken_;
        return;
    }
    if (filled_ == taken_ && !failure_) {
        takerWaits_ = true;
        rowsReady_.wait(hold, [&] { return filled_ > taken_ || failure_; });
        takerWaits_ = false;
    }
    if (filled_ == taken_) std::rethrow_exception(failure_);
    // The reader leaves this slot alone until taken_ has moved past it.
    const float* slot = Slot(taken_);
    hold.unlock();
    std::copy_n(slot, width_, z);
    hold.lock();
    ++taken_;
    const bool wake = readerWaits_ && filled_ - taken_ <= rowsAhead_ / 2;
    hold.unlock();
    if (wake) roomMade_.notify_one();
}

}  // namespace molvex::stereo
