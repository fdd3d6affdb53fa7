#include "stereo/depth_rows.h"

#include <vector>

namespace molvex::stereo {
namespace {

constexpr float kFullSample = 65535.0f;

// Rec. 601 luminance over the full range of the 16-bit samples. Grey pixels skip
// the weighting, which could move a 16-bit value by a rounding step.
float LuminanceDepth(image::SampleKind kind, const uint16_t* rgb) {
    if (kind == image::SampleKind::kGrey) return static_cast<float>(rgb[0]) / kFullSample;
    const float luminance = 0.299f * static_cast<float>(rgb[0]) +
                            0.587f * static_cast<float>(rgb[1]) +
                            0.114f * static_cast<float>(rgb[2]);
    return luminance / kFullSample;
}

class DepthMapRows : public DepthRows {
  public:
    DepthMapRows(const std::string& path, NearEnd near, image::ReadLimits limits)
        : reader_(path, limits), near_(near) {
        const image::PictureInfo& info = reader_.Info();
        samples_.resize(static_cast<size_t>(info.width) * 3);
        indices_.resize(static_cast<size_t>(info.width));
    }

    int32_t Width() const override { return reader_.Info().width; }
    int32_t Height() const override { return reader_.Info().height; }

    void Read(float* z) override {
        const image::PictureInfo& info = reader_.Info();
        reader_.ReadRow(samples_.data(), indices_.data());
        for (int32_t x = 0; x < info.width; ++x) {
            const float depth =
                info.kind == image::SampleKind::kIndexed
                    ? static_cast<float>(indices_[static_cast<size_t>(x)]) / 255.0f
                    : LuminanceDepth(info.kind, samples_.data() + static_cast<size_t>(x) * 3);
            z[x] = near_ == NearEnd::kWhite ? depth : 1.0f - depth;
        }
    }

  private:
    image::PictureReader reader_;
    NearEnd near_;
    std::vector<uint16_t> samples_;
    std::vector<uint8_t> indices_;
};

}  // namespace

std::unique_ptr<DepthRows> OpenDepthMap(const std::string& path, NearEnd near,
                                        image::ReadLimits limits) {
    return std::make_unique<DepthMapRows>(path, near, limits);
}

}  // namespace molvex::stereo
