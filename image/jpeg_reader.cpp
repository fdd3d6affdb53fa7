// JPEG files through libjpeg(-turbo), a scan line at a time: grey files as grey,
// YCbCr and RGB ones as RGB, CMYK ones (as Adobe's programs write them, inverted)
// multiplied out to RGB. Samples are 8 bits, widened as every reader widens them.
//
// A hostile file is held to the limits three ways: its size is checked after the
// header, before anything is decoded; libjpeg's memory (a progressive file keeps
// every coefficient) is capped at what a picture within the limits can need; and a
// progressive file may not have more scans than any encoder writes, as each scan
// costs a pass over the whole picture.

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// jpeglib.h uses FILE and size_t without declaring them.
#include <jerror.h>
#include <jpeglib.h>

#include "image/image_error.h"
#include "image/picture_format.h"

namespace molvex::image {

namespace {

constexpr size_t kInputBytes = size_t{1} << 16;
// Encoders write at most a few dozen scans; thousands make a small file cost minutes.
constexpr int kMostScans = 500;
// Two bytes a coefficient, up to four components, at full resolution.
constexpr long kCoefficientBytesPerPixel = 2 * 4;
constexpr long kMemorySlack = long{64} << 20;

// libjpeg reports errors by error_exit, which must not return: each call that may
// fail runs in a wrapper of its own that holds nothing needing destruction, so the
// long jump lands there and the wrapper says false; the message is kept.
struct JpegState {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr input{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    ByteSource* source = nullptr;
    std::vector<uint8_t> buffer;
    std::string error;
    bool created = false;
    ~JpegState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

JpegState& StateOf(j_common_ptr cinfo) {
    return *static_cast<JpegState*>(cinfo->client_data);
}

// Nothing with a destructor may stand in the frames a long jump leaves.
[[noreturn]] void Jump(JpegState& state, const char* message) {
    state.error = message;
    std::longjmp(state.jump, 1);
}

extern "C" void OnJpegError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, message);
    Jump(StateOf(cinfo), message);
}

// Most warnings (a few stray bytes between markers, common in files from the web)
// leave the picture readable, and are not shown. But compressed data that end
// before the picture's last block are a file cut short, and would otherwise let a
// file of a few bytes claim, and cost the work of, 16384 x 16384 pixels.
extern "C" void OnJpegMessage(j_common_ptr cinfo, int level) {
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF)) {
        Jump(StateOf(cinfo), "the file ends too early");
    }
}

extern "C" void OnJpegProgress(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMostScans) {
        char message[64] = {};
        std::snprintf(message, sizeof message, "more than %d scans", kMostScans);
        Jump(StateOf(cinfo), message);
    }
}

extern "C" void OnJpegInit(j_decompress_ptr) {}
extern "C" void OnJpegTerm(j_decompress_ptr) {}

// A file that ends early is refused, not padded out with grey as libjpeg would.
extern "C" boolean OnJpegFill(j_decompress_ptr cinfo) {
    JpegState& state = StateOf(reinterpret_cast<j_common_ptr>(cinfo));
    const size_t got = state.source->Read(state.buffer.data(), state.buffer.size());
    if (got == 0) Jump(state, "the file ends too early");
    cinfo->src->next_input_byte = state.buffer.data();
    cinfo->src->bytes_in_buffer = got;
    return TRUE;
}

extern "C" void OnJpegSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* input = cinfo->src;
    while (count > 0) {
        if (input->bytes_in_buffer == 0) OnJpegFill(cinfo);
        const size_t skipped = std::min(static_cast<size_t>(count), input->bytes_in_buffer);
        input->next_input_byte += skipped;
        input->bytes_in_buffer -= skipped;
        count -= static_cast<long>(skipped);
    }
}

bool SafeCreate(JpegState& state) {
    if (setjmp(state.jump)) return false;
    jpeg_create_decompress(&state.cinfo);
    state.created = true;
    return true;
}

bool SafeReadHeader(JpegState& state) {
    if (setjmp(state.jump)) return false;
    jpeg_read_header(&state.cinfo, TRUE);
    return true;
}

bool SafeStart(JpegState& state, J_COLOR_SPACE out) {
    if (setjmp(state.jump)) return false;
    state.cinfo.out_color_space = out;
    jpeg_start_decompress(&state.cinfo);
    return true;
}

bool SafeReadLine(JpegState& state, uint8_t* row) {
    if (setjmp(state.jump)) return false;
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&state.cinfo, rows, 1) != 1) Jump(state, "the file ends too early");
    return true;
}

class JpegFormat final : public PictureReader::Format {
  public:
    JpegFormat(std::unique_ptr<ByteSource> source, ReadLimits limits);

    const PictureInfo& Info() const override { return info_; }
    std::unique_ptr<ByteSource> TakeSource() override { return std::move(source_); }
    void ReadRow(uint16_t* rgb, uint8_t* indices) override;
    void ReadGreyRow(uint16_t* grey) override;

  private:
    [[noreturn]] void Fail() const;
    void ReadLine();

    std::unique_ptr<ByteSource> source_;
    JpegState state_;
    PictureInfo info_;
    bool cmyk_ = false;
    bool inverted_ = false;  // CMYK stored as 255 - ink
    int32_t rowsRead_ = 0;
    std::vector<uint8_t> line_;
};

JpegFormat::JpegFormat(std::unique_ptr<ByteSource> source, ReadLimits limits)
    : source_(std::move(source)) {
    state_.source = source_.get();
    state_.buffer.resize(kInputBytes);
    jpeg_decompress_struct& cinfo = state_.cinfo;
    cinfo.err = jpeg_std_error(&state_.errors);
    state_.errors.error_exit = OnJpegError;
    state_.errors.emit_message = OnJpegMessage;
    cinfo.client_data = &state_;
    if (!SafeCreate(state_)) Fail();
    state_.input.init_source = OnJpegInit;
    state_.input.fill_input_buffer = OnJpegFill;
    state_.input.skip_input_data = OnJpegSkip;
    state_.input.resync_to_restart = jpeg_resync_to_restart;
    state_.input.term_source = OnJpegTerm;
    cinfo.src = &state_.input;
    state_.progress.progress_monitor = OnJpegProgress;
    cinfo.progress = &state_.progress;
    cinfo.mem->max_memory_to_use =
        kCoefficientBytesPerPixel * limits.maxWidth * static_cast<long>(limits.maxHeight) +
        kMemorySlack;
    if (!SafeReadHeader(state_)) Fail();

    CheckPictureSize(source_->Name(), cinfo.image_width, cinfo.image_height, limits);
    info_.width = static_cast<int32_t>(cinfo.image_width);
    info_.height = static_cast<int32_t>(cinfo.image_height);
    info_.bitsPerSample = 8;
    if (cinfo.density_unit == 1 || cinfo.density_unit == 2) {
        // Dots per inch or per centimetre, to the nearest per metre.
        const double perMetre = cinfo.density_unit == 1 ? 10000.0 / 254.0 : 100.0;
        info_.resolution = Resolution{static_cast<int32_t>(cinfo.X_density * perMetre + 0.5),
                                      static_cast<int32_t>(cinfo.Y_density * perMetre + 0.5)};
    }
    J_COLOR_SPACE out = JCS_RGB;
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            out = JCS_GRAYSCALE;
            info_.kind = SampleKind::kGrey;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            out = JCS_CMYK;
            cmyk_ = true;
            inverted_ = cinfo.saw_Adobe_marker;
            info_.kind = SampleKind::kColour;
            break;
        default:
            info_.kind = SampleKind::kColour;
    }
    if (!SafeStart(state_, out)) Fail();
    line_.resize(static_cast<size_t>(cinfo.output_width) *
                 static_cast<size_t>(cinfo.output_components));
}

void JpegFormat::Fail() const {
    FailImage(source_->Name(), "not a readable JPEG file: " + state_.error);
}

void JpegFormat::ReadLine() {
    if (rowsRead_ >= info_.height) FailImage(source_->Name(), "read past its last row");
    if (!SafeReadLine(state_, line_.data())) Fail();
    ++rowsRead_;
}

void JpegFormat::ReadRow(uint16_t* rgb, uint8_t*) {
    ReadLine();
    const auto width = static_cast<size_t>(info_.width);
    const uint8_t* from = line_.data();
    if (info_.kind == SampleKind::kGrey) {
        for (size_t x = 0; x < width; ++x) {
            rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = static_cast<uint16_t>(from[x] * 257);
        }
        return;
    }
    if (!cmyk_) {
        for (size_t s = 0; s < 3 * width; ++s) rgb[s] = static_cast<uint16_t>(from[s] * 257);
        return;
    }
    // Each colour is what its ink and the black leave of the paper's white.
    for (size_t x = 0; x < width; ++x, from += 4) {
        const int black = inverted_ ? from[3] : 255 - from[3];
        for (size_t c = 0; c < 3; ++c) {
            const int left = inverted_ ? from[c] : 255 - from[c];
            rgb[3 * x + c] = static_cast<uint16_t>((left * black + 127) / 255 * 257);
        }
    }
}

void JpegFormat::ReadGreyRow(uint16_t* grey) {
    ReadLine();
    const auto width = static_cast<size_t>(info_.width);
    for (size_t x = 0; x < width; ++x) grey[x] = static_cast<uint16_t>(line_[x] * 257);
}

}  // namespace

std::unique_ptr<PictureReader::Format> OpenJpeg(std::unique_ptr<ByteSource> source,
                                                ReadLimits limits) {
    return std::make_unique<JpegFormat>(std::move(source), limits);
}

}  // namespace molvex::image
