/*
 * Expands run-length coded bytes into a picture of palette indices. Decode takes the input in
 * pairs: a non-zero first byte repeats the second, while a zero first byte makes the second a
 * command or the length of a literal. Every byte comes through Next, which throws at the end of
 * the input, and every index goes through Put, which moves the shared position x_, y_.
 */
#include "image/bitmap_rle.h"

#include "image/image_error.h"

namespace molvex::image {

namespace {

constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;

class RleDecoder {
  public:
    RleDecoder(const std::vector<uint8_t>& coded, int32_t width, int32_t height, int bits,
               const std::string& name)
        : coded_(coded), bits_(bits), name_(name), picture_(width, height) {}

    Image<uint8_t> Decode() {
        // A last end-of-line that brings y_ to the height ends decoding too, with no end-of-bitmap
        // mark needed.
        while (y_ < picture_.Height()) {
            const uint8_t count = Next();
            const uint8_t value = Next();
            if (count > 0) {
                Run(count, value);
            } else if (value == kEndOfLine) {
                x_ = 0;
                ++y_;
            } else if (value == kEndOfBitmap) {
                break;
            } else if (value == kDelta) {
                x_ += Next();
                y_ += Next();
            } else {
                Literal(value);
            }
        }
        return std::move(picture_);
    }

  private:
    uint8_t Next() {
        if (at_ >= coded_.size()) FailImage(name_, "the file ends inside its compressed pixels");
        return coded_[at_++];
    }

    // A pixel outside the picture is dropped but still moves x_, so literal data past the row's
    // end is consumed in step.
    void Put(uint8_t index) {
        if (x_ < picture_.Width() && y_ < picture_.Height()) {
            picture_.At(static_cast<int32_t>(x_),
                        static_cast<int32_t>(picture_.Height() - 1 - y_)) = index;
        }
        ++x_;
    }

    // A run of one index, or of two alternating ones at 4 bits.
    void Run(int count, uint8_t value) {
        // Stopping at the row's end loses no input, as the run's two bytes are already read.
        for (int i = 0; i < count && x_ < picture_.Width(); ++i) {
            Put(bits_ == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
        }
    }

    // count indices as they stand, their bytes padded to an even number.
    void Literal(int count) {
        // Five indices at 4 bits take (5 + 1) / 2 = 3 bytes, so one padding byte follows, and the
        // last low half is unused.
        const int bytes = bits_ == 8 ? count : (count + 1) / 2;
        for (int i = 0; i < bytes; ++i) {
            const uint8_t byte = Next();
            if (bits_ == 8) {
                Put(byte);
            } else {
                Put(byte >> 4);
                if (2 * i + 1 < count) Put(byte & 0x0F);
            }
        }
        if (bytes % 2 == 1) Next();
    }

    const std::vector<uint8_t>& coded_;
    const int bits_;
    const std::string& name_;
    Image<uint8_t> picture_;
    size_t at_ = 0;
    int64_t x_ = 0;  // wide, so that deltas cannot overflow it
    int64_t y_ = 0;  // in stored order: 0 is the bottom row
};

}  // namespace

Image<uint8_t> DecodeBitmapRle(const std::vector<uint8_t>& coded, int32_t width, int32_t height,
                               int bitsPerIndex, const std::string& name) {
    return RleDecoder(coded, width, height, bitsPerIndex, name).Decode();
}

}  // namespace molvex::image
