#pragma once
// Depth maps as the synthesis reads them: rows in order, top row first, each as
// width depths z in 0..1, 1 nearest. A continuous map keeps its full precision (16
// bits stay 16 bits); only the rows in use are held.

#include <cstdint>
#include <memory>
#include <string>

#include "image/image.h"
#include "image/picture_reader.h"

namespace molvex::stereo {

class DepthRows {
  public:
    virtual ~DepthRows() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // The next row's width depths.
    virtual void Read(float* z) = 0;
    // Whether Rewind can go back to the top row, so that the map is read twice
    // without being held: a file can, rows handed on from a stream could not.
    virtual bool Rewindable() const { return false; }
    // Back to the top row; throws std::logic_error when not Rewindable, and what
    // reading the map again throws.
    virtual void Rewind();
    // Lends the calling thread to rows that are drawn rather than read, to draw some
    // of those due next; safe beside Read on another thread. Most rows draw nothing.
    virtual void DrawAhead() {}
};

enum class NearEnd { kWhite, kBlack };

// A depth map file: grey and colour pictures by their luminance (Rec. 601) over the
// full sample range; indexed ones by their index over 0..255. Throws ImageError.
std::unique_ptr<DepthRows> OpenDepthMap(const std::string& path, NearEnd near = NearEnd::kWhite,
                                        image::ReadLimits limits = {});
// The same from a picture already open (its headers read, no row yet), so that a
// file looked at first is not opened again.
std::unique_ptr<DepthRows> OpenDepthMap(std::unique_ptr<image::PictureReader> reader,
                                        NearEnd near = NearEnd::kWhite);

// Another DepthRows's rows, each kept as it is handed on: the map read once, for
// whatever needs it again afterwards. It rewinds whatever its source: rows read
// again come from those kept.
class KeptDepthRows : public DepthRows {
  public:
    explicit KeptDepthRows(DepthRows& source);
    int32_t Width() const override { return source_.Width(); }
    int32_t Height() const override { return source_.Height(); }
    void Read(float* z) override;
    bool Rewindable() const override { return true; }
    void Rewind() override { next_ = 0; }
    // The rows handed on so far; the whole map once every row was read.
    image::Image<float> Take() { return std::move(kept_); }

  private:
    DepthRows& source_;
    image::Image<float> kept_;
    int32_t next_ = 0;
    int32_t keptRows_ = 0;
};

// A depth map in memory (scenes, tests, programs that draw their own): depths z in
// 0..1, 1 nearest. It reads depth where it stands, which must outlive it; Read may be
// called Height() times.
class DepthImageRows : public DepthRows {
  public:
    explicit DepthImageRows(const image::Image<float>& depth) : depth_(depth) {}
    int32_t Width() const override { return depth_.Width(); }
    int32_t Height() const override { return depth_.Height(); }
    void Read(float* z) override;
    bool Rewindable() const override { return true; }
    void Rewind() override { next_ = 0; }

  private:
    const image::Image<float>& depth_;
    int32_t next_ = 0;
};

}  // namespace molvex::stereo
