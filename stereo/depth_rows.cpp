/*
 * Supplies depth rows from an open picture reader, and a wrapper that keeps another source's rows
 * for reading again. Picture rows are scaled from samples or indices to 0..1, then flipped when
 * black is near. The wrapper works from two counts, the next row to hand out and the rows already
 * kept: below the second it copies from memory, otherwise it reads the source.
 */
#include "stereo/depth_rows.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace molvex::stereo {
namespace {

constexpr float kFullSample = 65535.0f;
constexpr float kFullIndex = 255.0f;

// Rec. 601 luminance over the full range of the 16-bit samples.
float Luminance(const uint16_t* rgb) {
    const float luminance = 0.299f * static_cast<float>(rgb[0]) +
                            0.587f * static_cast<float>(rgb[1]) +
                            0.114f * static_cast<float>(rgb[2]);
    return luminance / kFullSample;
}

class DepthMapRows : public DepthRows {
  public:
    DepthMapRows(std::unique_ptr<image::PictureReader> reader, NearEnd near)
        : owned_(std::move(reader)), reader_(*owned_), near_(near) {
        const image::PictureInfo& info = reader_.Info();
        samples_.resize(static_cast<size_t>(info.width) * 3);
        indices_.resize(static_cast<size_t>(info.width));
    }

    int32_t Width() const override { return reader_.Info().width; }
    int32_t Height() const override { return reader_.Info().height; }
    bool Rewindable() const override { return true; }
    void Rewind() override { reader_.Rewind(); }

    // Grey pixels skip the weighting, which could move a 16-bit value by a rounding
    // step, and come as one sample each.
    void Read(float* z) override {
        const image::PictureInfo& info = reader_.Info();
        const auto width = static_cast<size_t>(info.width);
        const uint16_t* samples = samples_.data();
        switch (info.kind) {
            case image::SampleKind::kIndexed:
                reader_.ReadRow(samples_.data(), indices_.data());
                for (size_t x = 0; x < width; ++x)
                    z[x] = static_cast<float>(indices_[x]) / kFullIndex;
                break;
            case image::SampleKind::kGrey:
                reader_.ReadGreyRow(samples_.data());
                for (size_t x = 0; x < width; ++x)
                    z[x] = static_cast<float>(samples[x]) / kFullSample;
                break;
            case image::SampleKind::kColour:
                reader_.ReadRow(samples_.data());
                for (size_t x = 0; x < width; ++x) z[x] = Luminance(samples + 3 * x);
                break;
        }
        if (near_ == NearEnd::kBlack) {
            // Flipped after scaling, so that one line serves all three kinds: index 51 is 0.2, and
            // becomes 0.8.
            for (size_t x = 0; x < width; ++x) z[x] = 1.0f - z[x];
        }
    }

  private:
    // Declared before reader_, which is bound to the object it points to as the members are
    // initialised in order; the pointer must not be null.
    std::unique_ptr<image::PictureReader> owned_;
    image::PictureReader& reader_;
    NearEnd near_;
    std::vector<uint16_t> samples_;
    std::vector<uint8_t> indices_;
};

}  // namespace

// A class whose Rewindable returns true must override this too, or its rewind ends in this throw.
void DepthRows::Rewind() {
    throw std::logic_error("depth rows that cannot be read again were rewound");
}

std::unique_ptr<DepthRows> OpenDepthMap(const std::string& path, NearEnd near,
                                        image::ReadLimits limits) {
    return OpenDepthMap(std::make_unique<image::PictureReader>(path, limits), near);
}

std::unique_ptr<DepthRows> OpenDepthMap(std::unique_ptr<image::PictureReader> reader,
                                        NearEnd near) {
    return std::make_unique<DepthMapRows>(std::move(reader), near);
}

KeptDepthRows::KeptDepthRows(DepthRows& source)
    : source_(source), kept_(source.Width(), source.Height(), image::Unfilled{}) {}

void KeptDepthRows::Read(float* z) {
    // After three rows and a rewind, next_ is 0 and keptRows_ is 3: three calls copy, and the
    // fourth reads the source, which still stands at its fourth row. The source itself is never
    // rewound.
    if (next_ < keptRows_) {
        std::copy_n(kept_.Row(next_++), source_.Width(), z);
        return;
    }
    // Both counts move only after this returns, so a throw here leaves them unchanged.
    source_.Read(z);
    std::copy_n(z, source_.Width(), kept_.Row(next_++));
    keptRows_ = next_;
}

}  // namespace molvex::stereo
