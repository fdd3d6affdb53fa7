#include "image/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace molvex::image {
namespace {

TEST(Image, FilledPictureHoldsTheFillEverywhere) {
    const GreyImage picture(3, 2, 7);
    ASSERT_EQ(picture.Pixels().size(), 6u);
    for (const uint8_t pixel : picture.Pixels()) EXPECT_EQ(pixel, 7);
    const RgbImage colour(2, 2);
    for (const Rgb8& pixel : colour.Pixels()) EXPECT_EQ(pixel, (Rgb8{0, 0, 0}));
}

TEST(Image, UnfilledPictureOnceWrittenIsAnOrdinaryValue) {
    GreyImage unfilled(5, 3, Unfilled{});
    EXPECT_EQ(unfilled.Width(), 5);
    EXPECT_EQ(unfilled.Height(), 3);
    ASSERT_EQ(unfilled.Pixels().size(), 15u);
    GreyImage filled(5, 3, 99);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            unfilled.At(x, y) = static_cast<uint8_t>(10 * y + x);
            filled.At(x, y) = static_cast<uint8_t>(10 * y + x);
        }
    }
    EXPECT_EQ(unfilled, filled);
    const GreyImage copy = unfilled;
    EXPECT_EQ(copy, filled);
    EXPECT_EQ(copy.At(4, 2), 24);
}

// Colours have default member initialisers; an unfilled picture must not run
// them, or one thread would clear every page the workers are meant to touch first.
TEST(Image, UnfilledColoursAreNotWritten) {
    alignas(Rgb8) unsigned char bytes[2 * sizeof(Rgb8)];
    std::memset(bytes, 0xA5, sizeof bytes);
    UnfilledAllocator<Rgb8> allocator;
    auto* place = reinterpret_cast<Rgb8*>(bytes);
    std::allocator_traits<UnfilledAllocator<Rgb8>>::construct(allocator, place);
    std::allocator_traits<UnfilledAllocator<Rgb8>>::construct(allocator, place + 1);
    for (unsigned char byte : bytes) EXPECT_EQ(byte, 0xA5);
    // A colour given is still written.
    std::allocator_traits<UnfilledAllocator<Rgb8>>::construct(allocator, place, Rgb8{1, 2, 3});
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 3);
}

}  // namespace
}  // namespace molvex::image
