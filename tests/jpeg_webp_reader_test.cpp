// PictureReader on JPEG and WebP files made by libjpeg's and libwebp's encoders:
// flat areas that JPEG keeps within a few levels, lossless WebP kept exactly, and
// files cut short, corrupt or larger than the limits refused in one line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/image_error.h"
#include "image/picture_reader.h"
#include "tests/image_errors.h"
#include "tests/test_jpeg_webp.h"

namespace molvex {
namespace {

using image::PictureReader;
using image::SampleKind;
using test::Samples8;
using Bytes = std::vector<uint8_t>;

// A picture of flat 8 x 8 blocks, each block's value (or colour) from the list in
// reading order: JPEG codes each block on its own, so a flat block comes back flat.
Samples8 Blocks(int across, int down, int channels, const std::vector<std::vector<int>>& values) {
    Samples8 picture{8 * across, 8 * down, channels, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::vector<int>& value = values[static_cast<size_t>(y / 8 * across + x / 8)];
            for (int c = 0; c < channels; ++c) picture.samples.push_back(uint8_t(value[c]));
        }
    }
    return picture;
}

std::vector<uint16_t> AllRows(PictureReader& reader) {
    const auto width = static_cast<size_t>(reader.Info().width);
    std::vector<uint16_t> all, row(3 * width);
    for (int32_t y = 0; y < reader.Info().height; ++y) {
        reader.ReadRow(row.data());
        all.insert(all.end(), row.begin(), row.end());
    }
    return all;
}

// Every sample within tolerance (in 8-bit levels) of the picture's, widened by 257,
// and each one an 8-bit level widened to the full 16-bit range.
void ExpectNear(const std::vector<uint16_t>& rgb, const Samples8& picture, int tolerance) {
    const size_t pixels = static_cast<size_t>(picture.width * picture.height);
    ASSERT_EQ(rgb.size(), 3 * pixels);
    for (size_t p = 0; p < pixels; ++p) {
        for (size_t c = 0; c < 3; ++c) {
            const int want = picture.samples[p * static_cast<size_t>(picture.channels) +
                                             (picture.channels == 1 ? 0 : c)] *
                             257;
            ASSERT_LE(std::abs(rgb[3 * p + c] - want), tolerance * 257)
                << "pixel " << p << " channel " << c;
            ASSERT_EQ(rgb[3 * p + c] % 257, 0) << "pixel " << p << " channel " << c;
        }
    }
}

TEST(PictureReaderJpeg, FlatGreyBlocksReadAsGreyWithinJpegError) {
    const Samples8 grey = Blocks(2, 2, 1, {{30}, {90}, {160}, {230}});
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const Bytes file = test::EncodeJpeg(grey, 90, progressive);
        PictureReader reader(file, "grey.jpg");
        EXPECT_EQ(reader.Info().width, 16);
        EXPECT_EQ(reader.Info().height, 16);
        EXPECT_EQ(reader.Info().kind, SampleKind::kGrey);
        EXPECT_EQ(reader.Info().bitsPerSample, 8);
        ExpectNear(AllRows(reader), grey, 2);

        // The grey rows are the colour rows' red.
        PictureReader again(file, "grey.jpg");
        std::vector<uint16_t> row(16);
        for (int y = 0; y < 16; ++y) {
            again.ReadGreyRow(row.data());
            for (int x = 0; x < 16; ++x) {
                const int want = grey.samples[static_cast<size_t>(16 * y + x)] * 257;
                ASSERT_LE(std::abs(row[static_cast<size_t>(x)] - want), 2 * 257);
                ASSERT_EQ(row[static_cast<size_t>(x)] % 257, 0);
            }
        }
    }
}

TEST(PictureReaderJpeg, FlatColourBlocksReadAsRgbWithinJpegError) {
    const Samples8 colour = Blocks(2, 1, 3, {{200, 40, 40}, {40, 60, 220}});
    PictureReader reader(test::EncodeJpeg(colour, 95), "colour.jpg");
    EXPECT_EQ(reader.Info().kind, SampleKind::kColour);
    ExpectNear(AllRows(reader), colour, 4);

    // Inverted CMYK: each colour is what is left of white times what black leaves,
    // 255 x 200 / 255 = 200 and 128 x 200 / 255 = 100; 51 x 255 / 255 = 51.
    const Samples8 cmyk = Blocks(2, 1, 4, {{255, 128, 255, 200}, {51, 255, 255, 255}});
    PictureReader inks(test::EncodeJpeg(cmyk, 95), "cmyk.jpg");
    EXPECT_EQ(inks.Info().kind, SampleKind::kColour);
    ExpectNear(AllRows(inks), Blocks(2, 1, 3, {{200, 100, 200}, {51, 255, 255}}), 4);
}

TEST(PictureReaderWebp, LosslessKeepsEverySampleLossyKeepsFlatColours) {
    Samples8 exact{5, 3, 3, {}};
    for (int i = 0; i < 15; ++i) {
        exact.samples.insert(exact.samples.end(),
                             {uint8_t(17 * i), uint8_t(255 - 13 * i), uint8_t(i % 2 ? 0 : 255)});
    }
    PictureReader lossless(test::EncodeWebpLossless(exact), "exact.webp");
    EXPECT_EQ(lossless.Info().width, 5);
    EXPECT_EQ(lossless.Info().height, 3);
    EXPECT_EQ(lossless.Info().kind, SampleKind::kColour);
    EXPECT_EQ(lossless.Info().bitsPerSample, 8);
    ExpectNear(AllRows(lossless), exact, 0);

    const Samples8 flat =
        Blocks(2, 2, 3, {{90, 140, 200}, {90, 140, 200}, {90, 140, 200}, {90, 140, 200}});
    PictureReader lossy(test::EncodeWebpLossy(flat, 90), "flat.webp");
    ExpectNear(AllRows(lossy), flat, 6);
}

// The JPEG start-of-frame segment's height and width, as big-endian 16-bit fields.
Bytes WithJpegSize(Bytes file, int width, int height) {
    for (size_t i = 0; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = uint8_t(height >> 8);
            file[i + 6] = uint8_t(height);
            file[i + 7] = uint8_t(width >> 8);
            file[i + 8] = uint8_t(width);
            return file;
        }
    }
    ADD_FAILURE() << "no start-of-frame segment";
    return file;
}

// The first scan (its SOS segment and data, up to the next marker) repeated: each
// copy is one more scan for the decoder, which only warns of the odd progression.
Bytes WithFirstScanRepeated(const Bytes& file, int copies) {
    size_t start = 0;
    while (start + 1 < file.size() && !(file[start] == 0xFF && file[start + 1] == 0xDA)) ++start;
    size_t end = start + 2;
    while (end + 1 < file.size() &&
           !(file[end] == 0xFF && file[end + 1] != 0 && (file[end + 1] & 0xF8) != 0xD0)) {
        ++end;
    }
    Bytes repeated(file.begin(), file.begin() + static_cast<ptrdiff_t>(end));
    for (int i = 0; i < copies; ++i) {
        repeated.insert(repeated.end(), file.begin() + static_cast<ptrdiff_t>(start),
                        file.begin() + static_cast<ptrdiff_t>(end));
    }
    repeated.insert(repeated.end(), file.begin() + static_cast<ptrdiff_t>(end), file.end());
    return repeated;
}

Bytes Cut(Bytes file, size_t keep) {
    file.resize(keep);
    return file;
}

TEST(PictureReaderJpegWebp, TruncatedCorruptAndOversizedFilesAreRefusedNamingThem) {
    const Samples8 grey = Blocks(4, 4, 1, std::vector<std::vector<int>>(16, {128}));
    Samples8 colour = Blocks(4, 4, 3, std::vector<std::vector<int>>(16, {10, 200, 30}));
    colour.samples[5] = 99;  // something for the coder to keep
    const Bytes jpeg = test::EncodeJpeg(grey, 90);
    const Bytes progressive = test::EncodeJpeg(grey, 90, true);
    const Bytes webp = test::EncodeWebpLossless(colour);
    Bytes twelveBits = jpeg;
    for (size_t i = 0; i + 4 < twelveBits.size(); ++i) {
        if (twelveBits[i] == 0xFF && twelveBits[i + 1] == 0xC0) twelveBits[i + 4] = 12;
    }
    Bytes notWebp = webp;
    for (size_t i = 12; i < notWebp.size(); ++i) notWebp[i] = uint8_t(i * 37);

    struct Case {
        const char* what;
        Bytes file;
        std::string message;  // a trailing ": " is followed by the library's words
        image::ReadLimits limits = {};
    };
    const Case cases[] = {
        {"a JPEG signature only", Bytes{0xFF, 0xD8, 0xFF},
         "t: not a readable JPEG file: the file ends too early"},
        {"a JPEG cut in its header", Cut(jpeg, 100),
         "t: not a readable JPEG file: the file ends too early"},
        {"a JPEG cut in its pixels", Cut(jpeg, jpeg.size() - 20),
         "t: not a readable JPEG file: the file ends too early"},
        {"a progressive JPEG cut short", Cut(progressive, progressive.size() - 40),
         "t: not a readable JPEG file: the file ends too early"},
        {"a JPEG claiming more blocks than its data hold", WithJpegSize(jpeg, 8000, 6000),
         "t: not a readable JPEG file: the file ends too early"},
        {"a progressive JPEG claiming more blocks than its data hold",
         WithJpegSize(progressive, 8000, 6000),
         "t: not a readable JPEG file: the file ends too early"},
        {"a progressive JPEG of 600 scans", WithFirstScanRepeated(progressive, 600),
         "t: not a readable JPEG file: more than 500 scans"},
        {"a JPEG of 12-bit samples", twelveBits, "t: not a readable JPEG file: "},
        {"a JPEG larger than the limits", WithJpegSize(jpeg, 40000, 30000),
         "t: 40000 x 30000 pixels is larger than the 16384 x 16384 supported"},
        {"a JPEG of no pixels", WithJpegSize(jpeg, 0, 32), "t: not a readable JPEG file: "},
        {"a WebP cut short", Cut(webp, webp.size() - 10),
         "t: not a readable WebP file: the file ends too early"},
        {"a WebP of garbage", notWebp, "t: not a readable WebP file: "},
        {"a WebP larger than the limits", webp,
         "t: 32 x 32 pixels is larger than the 16 x 16 supported", image::ReadLimits{16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = test::ImageErrorOf([&] {
            PictureReader reader(c.file, "t", c.limits);
            AllRows(reader);
        });
        if (c.message.ends_with(": ")) {
            EXPECT_TRUE(message.starts_with(c.message)) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

}  // namespace
}  // namespace molvex
