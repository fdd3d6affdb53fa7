#pragma once
// Depth rows read ahead on a thread of their own, so that decoding the depth map's
// file overlaps the work done with its rows: a Read is then mostly a copy. Only a
// bounded ring of rows is held, rowsAhead x width depths.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "stereo/depth_rows.h"

namespace molvex::stereo {

class ReadAheadDepthRows : public DepthRows {
  public:
    // Starts reading source at once; rowsAhead is at least 1.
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

  private:
    void ReadAll();
    float* Slot(int32_t row);

    std::unique_ptr<DepthRows> source_;
    int32_t width_;
    int32_t height_;
    int32_t rowsAhead_;
    std::vector<float> ring_;
    std::mutex lock_;
    std::condition_variable rowsReady_;
    std::condition_variable roomMade_;
    int32_t filled_ = 0;  // rows the source has delivered
    int32_t taken_ = 0;   // rows handed on by Read
    bool readerWaits_ = false;
    bool takerWaits_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;  // thrown by the source reading row filled_
    std::thread reader_;
};

}  // namespace molvex::stereo
