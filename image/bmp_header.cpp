/*
 * Turns a BmpHeader into the opening bytes of a bitmap file. EncodeBmpHeader passes each field in
 * file order to a FieldWriter, whose offset moves on by the field's width, so the order of the
 * calls alone fixes the layout.
 */
#include "image/bmp_header.h"

#include <algorithm>
#include <cassert>

namespace molvex::image {

namespace {

// Appends little-endian fields at a running offset.
class FieldWriter {
  public:
    explicit FieldWriter(uint8_t* bytes) : bytes_(bytes) {}
    void U16(uint16_t value) {
        // Low byte first: 0x4D42 is stored as 42 4D, the letters B and M.
        bytes_[at_++] = static_cast<uint8_t>(value);
        bytes_[at_++] = static_cast<uint8_t>(value >> 8);
    }
    void I32(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes_[at_++] = static_cast<uint8_t>(bits >> shift);
    }
    size_t Written() const { return at_; }

  private:
    uint8_t* bytes_;
    size_t at_ = 0;
};

}  // namespace

std::array<uint8_t, kBmpHeaderBytes> EncodeBmpHeader(const BmpHeader& header) {
    std::array<uint8_t, kBmpHeaderBytes> bytes{};
    FieldWriter fields(bytes.data());
    fields.U16(0x4D42);  // "BM"
    fields.I32(header.fileBytes);
    fields.U16(0);  // reserved
    fields.U16(0);
    fields.I32(header.pixelsAt);
    fields.I32(static_cast<int32_t>(kBmpInfoHeaderBytes));
    fields.I32(header.width);
    fields.I32(header.height);
    fields.U16(1);  // planes
    fields.U16(header.bitsPerPixel);
    fields.I32(0);  // uncompressed
    fields.I32(header.imageBytes);
    fields.I32(std::max(header.resolution.x, 0));
    fields.I32(std::max(header.resolution.y, 0));
    fields.I32(header.coloursUsed);
    fields.I32(0);  // every colour is important
    // Catches, in builds with assertions, a field left out or given the wrong width: the calls
    // must add up to 14 + 40 bytes.
    assert(fields.Written() == bytes.size());
    return bytes;
}

}  // namespace molvex::image
