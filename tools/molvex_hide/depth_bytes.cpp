/*
 * Finds the largest depth byte of a picture by two routes. LargestDepthByte first scans the file
 * directly as an 8-bit uncompressed bitmap; when that gives nothing, whether because the format is
 * another or because a read failed, the picture reader opens the file afresh and its answer
 * stands. Both routes work under the same size limits and compare indices, not palette colours.
 */
#include "tools/molvex_hide/depth_bytes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "image/image_error.h"
#include "image/picture_reader.h"

namespace molvex::cli {

namespace {

// The classic engine's own limits: 4096 columns, 32768 rows.
constexpr image::ReadLimits kClassicLimits{4096, 32768};

// The fields of the file header and the 40-byte info header this reading needs.
constexpr size_t kHeadersSize = 14 + 40;
constexpr size_t kOffBitsAt = 10;
// Counted from the start of the file: the info header begins at 14, so its width, 4 bytes in, is
// at 18.
constexpr size_t kWidthAt = 18, kHeightAt = 22, kBitCountAt = 28, kCompressionAt = 30;
constexpr uint32_t kUncompressed = 0;

uint32_t Le32(const std::array<uint8_t, kHeadersSize>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t Le16(const std::array<uint8_t, kHeadersSize>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Unset when the file is no 8-bit uncompressed bitmap read whole.
std::optional<uint8_t> LargestOfEightBitBitmap(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<uint8_t, kHeadersSize> head{};
    if (!file.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    if (head[0] != 'B' || head[1] != 'M' || Le16(head, kBitCountAt) != 8 ||
        Le32(head, kCompressionAt) != kUncompressed) {
        return std::nullopt;
    }
    const auto width = static_cast<int32_t>(Le32(head, kWidthAt));
    // A negative height means rows stored top first; the sign is dropped because the order of rows
    // cannot change a maximum.
    const auto height = std::abs(static_cast<int32_t>(Le32(head, kHeightAt)));
    if (width <= 0 || width > kClassicLimits.maxWidth || height > kClassicLimits.maxHeight)
        return std::nullopt;
    // Stored rows are padded to a multiple of 4 bytes: a width of 5 gives 8. The comparison stops
    // at width, so padding never counts as depth.
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    if (!file.seekg(Le32(head, kOffBitsAt))) return std::nullopt;
    std::vector<uint8_t> row(stride);
    uint8_t largest = 0;
    for (int32_t y = 0; y < height; ++y) {
        if (!file.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(stride)))
            return std::nullopt;
        // A plain loop, which the compiler turns into wide compares.
        for (int32_t x = 0; x < width; ++x)
            largest = std::max(largest, row[static_cast<size_t>(x)]);
    }
    return largest;
}

}  // namespace

std::optional<uint8_t> LargestDepthByte(const std::string& path) {
    // Tests whether a value is held, not whether it is above 0, so an all-zero bitmap is answered
    // here without a second reading.
    if (const std::optional<uint8_t> quick = LargestOfEightBitBitmap(path)) return quick;
    try {
        image::PictureReader reader(path, kClassicLimits);
        const auto width = static_cast<size_t>(reader.Info().width);
        std::vector<uint16_t> rgb(3 * width);
        std::vector<uint8_t> indices(width);
        uint8_t largest = 0;
        for (int32_t y = 0; y < reader.Info().height; ++y) {
            // Both buffers are handed over, but only the indices are compared.
            reader.ReadRow(rgb.data(), indices.data());
            largest = std::max(largest, *std::max_element(indices.begin(), indices.end()));
        }
        return largest;
    } catch (const image::ImageError&) {
        return std::nullopt;
    }
}

}  // namespace molvex::cli
