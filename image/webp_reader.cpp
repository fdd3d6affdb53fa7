// WebP files through libwebp, lossy and lossless, alpha dropped. libwebp decodes a
// still picture whole, so the file is read into memory and decoded into 8-bit RGB
// once its size is known to be within the limits; rows are then handed out from it.
// An animated file is refused.

#include <webp/decode.h>

#include <string>
#include <vector>

#include "image/image_error.h"
#include "image/picture_format.h"
#include "image/unfilled_allocator.h"

namespace molvex::image {

namespace {

constexpr int kChannels = 3;

std::string ProblemOf(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "the file ends too early";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "it uses a feature that is not read";
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        default:
            return "its data is corrupt";
    }
}

class WebpFormat final : public PictureReader::Format {
  public:
    WebpFormat(std::unique_ptr<ByteSource> source, ReadLimits limits);

    const PictureInfo& Info() const override { return info_; }
    std::unique_ptr<ByteSource> TakeSource() override { return std::move(source_); }
    void ReadRow(uint16_t* rgb, uint8_t* indices) override;

  private:
    [[noreturn]] void Fail(const std::string& problem) const {
        FailImage(name_, "not a readable WebP file: " + problem);
    }

    // Kept open, though the picture is decoded whole, to be read again from its start.
    std::unique_ptr<ByteSource> source_;
    std::string name_;
    PictureInfo info_;
    int32_t rowsRead_ = 0;
    // Left unwritten until libwebp decodes into it: a file that fails early has
    // touched little of a large picture's memory.
    std::vector<uint8_t, UnfilledAllocator<uint8_t>> pixels_;
};

WebpFormat::WebpFormat(std::unique_ptr<ByteSource> source, ReadLimits limits)
    : source_(std::move(source)), name_(source_->Name()) {
    std::vector<uint8_t> file(static_cast<size_t>(source_->Size()));
    if (!source_->ReadExact(file.data(), file.size())) Fail("the file ends too early");

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) Fail("libwebp cannot be set up");
    const VP8StatusCode status = WebPGetFeatures(file.data(), file.size(), &config.input);
    if (status != VP8_STATUS_OK) Fail(ProblemOf(status));
    if (config.input.has_animation) Fail("an animated WebP file is not read");
    CheckPictureSize(name_, config.input.width, config.input.height, limits);
    info_.width = config.input.width;
    info_.height = config.input.height;
    info_.kind = SampleKind::kColour;
    info_.bitsPerSample = 8;

    const size_t stride = static_cast<size_t>(info_.width) * kChannels;
    pixels_.resize(stride * static_cast<size_t>(info_.height));
    config.output.colorspace = MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels_.data();
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = pixels_.size();
    const VP8StatusCode decoded = WebPDecode(file.data(), file.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (decoded != VP8_STATUS_OK) Fail(ProblemOf(decoded));
}

void WebpFormat::ReadRow(uint16_t* rgb, uint8_t*) {
    if (rowsRead_ >= info_.height) FailImage(name_, "read past its last row");
    const size_t samples = static_cast<size_t>(info_.width) * kChannels;
    const uint8_t* from = pixels_.data() + samples * static_cast<size_t>(rowsRead_);
    for (size_t s = 0; s < samples; ++s) rgb[s] = static_cast<uint16_t>(from[s] * 257);
    ++rowsRead_;
}

}  // namespace

std::unique_ptr<PictureReader::Format> OpenWebp(std::unique_ptr<ByteSource> source,
                                                ReadLimits limits) {
    return std::make_unique<WebpFormat>(std::move(source), limits);
}

}  // namespace molvex::image
