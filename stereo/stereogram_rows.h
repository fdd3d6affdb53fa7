#pragma once
// Where the decoder reads a stereogram from: its rows top to bottom, as often as it
// needs to, so that a picture far larger than memory allows is never held whole. The
// decoder reads it once for a sample of rows and once or twice more for the matching.

#include <cstdint>
#include <memory>
#include <string>

#include "image/image.h"
#include "image/picture_reader.h"
#include "stereo/colour_planes.h"

namespace molvex::stereo {

class StereogramRows {
  public:
    virtual ~StereogramRows() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Goes back to the top row.
    virtual void Rewind() = 0;
    // Whether going back reads the rows afresh; a pipe cannot be read twice, so its
    // rows are kept as first read, whatever their size.
    virtual bool Rereadable() const { return true; }
    // Writes the next row's samples into `to`, width each.
    virtual void Next(RowSamples to) = 0;
};

// The rows of a picture in memory.
class ImageRows final : public StereogramRows {
  public:
    explicit ImageRows(const image::RgbImage& picture) : picture_(picture) {}
    int32_t Width() const override { return picture_.Width(); }
    int32_t Height() const override { return picture_.Height(); }
    void Rewind() override { next_ = 0; }
    void Next(RowSamples to) override;

  private:
    const image::RgbImage& picture_;
    int32_t next_ = 0;
};

// The rows of a picture file, read afresh from the start at each rewind; 16-bit
// samples are rounded to the nearest 8-bit ones. Throws image::ImageError naming the
// file for what cannot be read.
class PictureFileRows final : public StereogramRows {
  public:
    explicit PictureFileRows(std::string path, image::ReadLimits limits = {});
    ~PictureFileRows() override;
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    void Rewind() override;
    void Next(RowSamples to) override;
    // A regular file; not a pipe or a device.
    bool Rereadable() const override { return rereadable_; }

  private:
    std::string path_;
    bool rereadable_ = false;
    image::ReadLimits limits_;
    std::unique_ptr<image::PictureReader> reader_;
    std::vector<uint16_t> samples_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// Another source's rows, kept as they are first read, so that reading again costs
// nothing: for pictures small enough to hold whole.
class RememberedRows final : public StereogramRows {
  public:
    explicit RememberedRows(StereogramRows& source);
    int32_t Width() const override { return source_.Width(); }
    int32_t Height() const override { return source_.Height(); }
    void Rewind() override { next_ = 0; }
    void Next(RowSamples to) override;

  private:
    StereogramRows& source_;
    ColourPlanes kept_;
    int32_t next_ = 0;
};

}  // namespace molvex::stereo
