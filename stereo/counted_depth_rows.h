#pragma once
// Depth rows that tell how far their reader is, for a progress line: a picture in
// the making says how many rows of the depth map it has taken, of how many.

#include <cstdint>
#include <functional>
#include <memory>

#include "stereo/depth_rows.h"

namespace molvex::stereo {

using RowsTaken = std::function<void(int32_t done, int32_t total)>;

// Another DepthRows's rows, each told to taken (done counting from 1, of Height()
// times the readings expected) once it has been read, on the thread that read it.
// Going back to the top begins the reading again.
class CountedDepthRows : public DepthRows {
  public:
    // taken must outlive the rows.
    CountedDepthRows(std::unique_ptr<DepthRows> rows, const RowsTaken& taken)
        : rows_(std::move(rows)), taken_(taken) {}
    int32_t Width() const override { return rows_->Width(); }
    int32_t Height() const override { return rows_->Height(); }
    void Read(float* z) override {
        rows_->Read(z);
        taken_(++done_, rows_->Height() * readings_);
    }
    bool Rewindable() const override { return rows_->Rewindable(); }
    void Rewind() override {
        rows_->Rewind();
        done_ -= done_ % rows_->Height();
    }
    // How many times the map will be read through (see ReducedStereogram::Readings).
    void Expect(int readings) { readings_ = readings; }

  private:
    std::unique_ptr<DepthRows> rows_;
    const RowsTaken& taken_;
    int32_t done_ = 0;
    int readings_ = 1;
};

}  // namespace molvex::stereo
