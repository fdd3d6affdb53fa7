#pragma once
// Depth rows read ahead on one of the process's workers (worker_pool.h), so that
// decoding the depth map's file overlaps the work done with its rows: a Read is then
// mostly a copy. Only a bounded ring of rows is held, rowsAhead x width depths. When
// no worker is free to read ahead, the rows are read where they are asked for.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "image/unfilled_allocator.h"
#include "stereo/depth_rows.h"
#include "stereo/worker_pool.h"

namespace molvex::stereo {

class ReadAheadDepthRows : public DepthRows {
  public:
    // Offers the reading of source to a worker at once; rowsAhead is at least 1.
    ReadAheadDepthRows(std::unique_ptr<DepthRows> source, int32_t rowsAhead);
    // Stops the reading where it is, without waiting for the rest of the map.
    ~ReadAheadDepthRows() override;
    ReadAheadDepthRows(const ReadAheadDepthRows&) = delete;
    ReadAheadDepthRows& operator=(const ReadAheadDepthRows&) = delete;

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    // The next row; what the source threw reading it is thrown here, in its turn.
    // One thread at a time may call it, as the rows of any DepthRows come in order.
    void Read(float* z) override;
    bool Rewindable() const override { return source_->Rewindable(); }
    // Stops the reading ahead, rewinds the source and reads ahead again from its top.
    void Rewind() override;
    // Lends the thread to the source's drawing, for rows that are drawn.
    void DrawAhead() override { source_->DrawAhead(); }

  private:
    void Start();
    void Stop();
    void ReadAll();
    float* Slot(int32_t row);

    std::unique_ptr<DepthRows> source_;
    int32_t width_;
    int32_t height_;
    int32_t rowsAhead_;
    // Each slot is filled before it is read: left unfilled, its pages are first
    // touched by the reader rather than cleared on the thread that opens the rows.
    std::vector<float, image::UnfilledAllocator<float>> ring_;
    std::mutex lock_;
    std::condition_variable rowsReady_;
    std::condition_variable roomMade_;
    int32_t filled_ = 0;  // rows the source has delivered
    int32_t taken_ = 0;   // rows handed on by Read
    bool readerWaits_ = false;
    bool takerWaits_ = false;
    bool stopping_ = false;
    bool readHere_ = false;             // no worker took the reading: Read reads the source
    std::exception_ptr failure_;        // thrown by the source reading row filled_
    std::optional<TaskBeside> reader_;  // last, so that it is gone before the rest
};

}  // namespace molvex::stereo
