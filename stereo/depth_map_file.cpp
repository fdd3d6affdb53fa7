/*
 * Reads a depth map one picture row at a time and turns it into floats in 0..1, 1 nearest. The
 * reader fills the sample buffer, and for indexed pictures the index buffer too; the kind of
 * picture decides which of them becomes depth, and a map with black near is flipped last. The
 * buffers are sized once and reused for every row.
 */
#include <memory>
#include <vector>

#include "image/picture_reader.h"
#include "stereo/depth_rows.h"

namespace molvex::stereo {

namespace {

constexpr float kSampleTop = 65535;
constexpr float kIndexTop = 255;

// Rec. 601 luminance of 16-bit samples, as a share of full white.
constexpr float kRed = 0.299f / kSampleTop;
constexpr float kGreen = 0.587f / kSampleTop;
constexpr float kBlue = 0.114f / kSampleTop;

class DepthMapRows : public DepthRows {
  public:
    DepthMapRows(const std::string& path, NearEnd near, image::ReadLimits limits)
        : reader_(path, limits),
          info_(reader_.Info()),
          blackNear_(near == NearEnd::kBlack),
          rgb_(3 * static_cast<size_t>(info_.width)) {
        if (info_.kind == image::SampleKind::kIndexed) {
            indices_.resize(static_cast<size_t>(info_.width));
        }
    }

    int32_t Width() const override { return info_.width; }
    int32_t Height() const override { return info_.height; }

    void Read(float* z) override {
        // indices_ is sized for indexed pictures only, so its being empty marks the other kinds.
        reader_.ReadRow(rgb_.data(), indices_.empty() ? nullptr : indices_.data());
        const uint16_t* rgb = rgb_.data();
        const int32_t width = info_.width;
        switch (info_.kind) {
            case image::SampleKind::kIndexed:
                for (int32_t x = 0; x < width; ++x) z[x] = indices_[x] / kIndexTop;
                break;
            case image::SampleKind::kGrey:
                // One sample of the three is enough for grey, and skips the rounding of a weighted
                // sum: 13107 gives 0.2.
                for (int32_t x = 0; x < width; ++x) z[x] = rgb[3 * x] / kSampleTop;
                break;
            case image::SampleKind::kColour:
                for (int32_t x = 0; x < width; ++x) {
                    const float luminance =
                        kRed * rgb[3 * x] + kGreen * rgb[3 * x + 1] + kBlue * rgb[3 * x + 2];
                    // Rounding in the weights could carry full white just past 1, which the flip
                    // below would turn negative.
                    z[x] = luminance > 1 ? 1 : luminance;
                }
                break;
        }
        if (blackNear_) {
            for (int32_t x = 0; x < width; ++x) z[x] = 1 - z[x];
        }
    }

  private:
    // Must stay ahead of info_, which is initialised from it; rgb_ in turn takes its size from
    // info_.
    image::PictureReader reader_;
    const image::PictureInfo& info_;
    bool blackNear_;
    std::vector<uint16_t> rgb_;
    std::vector<uint8_t> indices_;
};

}  // namespace

std::unique_ptr<DepthRows> OpenDepthMap(const std::string& path, NearEnd near,
                                        image::ReadLimits limits) {
    return std::make_unique<DepthMapRows>(path, near, limits);
}

}  // namespace molvex::stereo
