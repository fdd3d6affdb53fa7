// PictureReader on netpbm files made byte by byte: P5, P6 and P7 of 8- and 16-bit
// samples and odd maxvals, checked against samples worked out by hand, and the
// malformed files it must refuse.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "image/image_error.h"
#include "image/picture_reader.h"

namespace molvex::image {
namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<uint16_t>;

// Widens an 8-bit sample to 16 bits: 65535 / 255 is exactly 257, so 100 becomes 25700 and 255
// becomes 65535 with no rounding. For v from 0 to 255 the product fits in uint16_t, and the cast
// loses nothing.
constexpr uint16_t k8(int v) {
    return static_cast<uint16_t>(v * 257);
}

// Nothing is put between header and raster, so each header must end with its own whitespace byte,
// as in "255\n". An empty raster gives a file that stops after its header.
Bytes File(const std::string& header, const Bytes& raster) {
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), raster.begin(), raster.end());
    return bytes;
}

// ReadRow gives three samples a pixel even for a grey file, so each value is repeated: Grey({258,
// 65535}) is 258 three times, then 65535 three times.
Samples Grey(std::initializer_list<uint16_t> values) {
    Samples rgb;
    for (uint16_t v : values) rgb.insert(rgb.end(), {v, v, v});
    return rgb;
}

// Both sample lists are whole pictures, rows joined from the top without padding; grey stays empty
// for a colour file.
struct Read {
    PictureInfo info;
    Samples rgb;   // every row through ReadRow
    Samples grey;  // every row through ReadGreyRow, when grey
};

// Reads a file to its last row, so that a fault in the raster shows as well as one in the header.
// It catches nothing: an ImageError from the constructor or from a row reaches the caller. The
// name "test" is what the malformed cases look for at the start of the message.
Read ReadAll(const Bytes& bytes, ReadLimits limits = {}) {
    Read read;
    PictureReader reader(bytes, "test", limits);
    read.info = reader.Info();
    const auto width = static_cast<size_t>(read.info.width);
    Samples row(3 * width);
    for (int32_t y = 0; y < read.info.height; ++y) {
        reader.ReadRow(row.data());
        read.rgb.insert(read.rgb.end(), row.begin(), row.end());
    }
    if (read.info.kind == SampleKind::kGrey) {
        // The first reader has already handed out its last row, so the grey pass needs a new one
        // that starts at the top.
        PictureReader again(bytes, "test", limits);
        for (int32_t y = 0; y < read.info.height; ++y) {
            again.ReadGreyRow(row.data());
            // The buffer is three samples a pixel wide but a grey row fills one a pixel, so only
            // the first width entries are taken; the rest is left from earlier reads.
            read.grey.insert(read.grey.end(), row.begin(), row.begin() + read.info.width);
        }
    }
    return read;
}

TEST(PnmReader, EveryKindGivesSixteenBitRows) {
    struct Case {
        const char* name;
        Bytes file;
        int32_t width, height;
        SampleKind kind;
        // The bits the maxval needs, not the bits stored: maxval 15 gives 4, and maxval 1000 gives
        // 10 although its samples take two bytes each.
        int bits;
        Samples rgb;
    };
    // The size lines shared by the 2 x 1 PAM cases. Each case adds the remaining lines itself, in
    // differing orders, since a PAM header's lines are known by their keyword and not by their
    // place.
    const std::string pam = "P7\nWIDTH 2\nHEIGHT 1\n";
    // A maxval above 255 means two bytes a sample, high byte first: 0x01, 0x02 is 258, and 0x03,
    // 0xE8 is 1000, the full range at maxval 1000.
    const std::vector<Case> cases = {
        {"pgm 8 with comments",
         File("P5\n# made by hand\n3 2 # wide, high\n255\n", {0, 100, 255, 7, 8, 9}), 3, 2,
         SampleKind::kGrey, 8, Grey({0, k8(100), 65535, k8(7), k8(8), k8(9)})},
        {"pgm 16", File("P5 2 1 65535\n", {0x01, 0x02, 0xFF, 0xFF}), 2, 1, SampleKind::kGrey, 16,
         Grey({258, 65535})},
        // 5 of 15 is a third of the range; 500 of 1000 is 32767.5, rounded up.
        {"pgm maxval 15", File("P5 3 1 15\n", {0, 5, 15}), 3, 1, SampleKind::kGrey, 4,
         Grey({0, 21845, 65535})},
        {"pgm maxval 1000", File("P5 2 1 1000\n", {0x03, 0xE8, 0x01, 0xF4}), 2, 1,
         SampleKind::kGrey, 10, Grey({65535, 32768})},
        {"ppm 8",
         File("P6 2 1 255\n", {1, 2, 3, 200, 10, 90}),
         2,
         1,
         SampleKind::kColour,
         8,
         {k8(1), k8(2), k8(3), k8(200), k8(10), k8(90)}},
        {"ppm 16",
         File("P6 2 1 65535\n", {0, 1, 0, 2, 0, 3, 0xFF, 0xFF, 0x01, 0x2C, 0, 4}),
         2,
         1,
         SampleKind::kColour,
         16,
         {1, 2, 3, 65535, 300, 4}},
        {"pam grey", File(pam + "DEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n", {10, 20}), 2,
         1, SampleKind::kGrey, 8, Grey({k8(10), k8(20)})},
        // Alpha is dropped.
        {"pam grey alpha 16",
         File(pam + "# a comment\nTUPLTYPE GRAYSCALE_ALPHA\nMAXVAL 65535\nDEPTH 2\nENDHDR\n",
              {0x02, 0x01, 0, 7, 0xFF, 0xFE, 0xFF, 0xFF}),
         2, 1, SampleKind::kGrey, 16, Grey({513, 65534})},
        {"pam rgb",
         File(pam + "DEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n", {1, 2, 3, 4, 5, 6}),
         2,
         1,
         SampleKind::kColour,
         8,
         {k8(1), k8(2), k8(3), k8(4), k8(5), k8(6)}},
        {"pam rgb alpha",
         File("P7\nWIDTH 1\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
              {1, 2, 3, 0, 4, 5, 6, 255}),
         1,
         2,
         SampleKind::kColour,
         8,
         {k8(1), k8(2), k8(3), k8(4), k8(5), k8(6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadAll(c.file);
        EXPECT_EQ(read.info.width, c.width);
        EXPECT_EQ(read.info.height, c.height);
        EXPECT_EQ(read.info.kind, c.kind);
        EXPECT_EQ(read.info.bitsPerSample, c.bits);
        EXPECT_EQ(read.rgb, c.rgb);
        // A colour file has no grey rows to compare.
        if (c.kind != SampleKind::kGrey) continue;
        Samples reds;
        // The three samples of a grey pixel are equal, so every third one is the row expected from
        // ReadGreyRow: 513, 513, 513, 65534, 65534, 65534 gives 513, 65534.
        for (size_t s = 0; s < c.rgb.size(); s += 3) reds.push_back(c.rgb[s]);
        EXPECT_EQ(read.grey, reds);
    }
}

TEST(PnmReader, MalformedFilesEndInAnImageErrorNamingThem) {
    struct Case {
        const char* name;
        Bytes file;
        const char* problem;  // part of the message
    };
    const std::string pam = "P7\nWIDTH 1\nHEIGHT 1\n";
    // Limits are left at their defaults here, which is where 16384 x 16384 comes from. The two
    // raster faults have sound headers: one has 3 of its 4 bytes, the other a good 50 before the
    // 101.
    const std::vector<Case> cases = {
        {"no maxval", File("P5 3 2\n", {}), "the header ends early"},
        {"a word not a number", File("P5 3 x 255\n", {0, 0, 0}), "'x' is not a whole number"},
        {"no pixels", File("P5 0 2 255\n", {}), "has no pixels"},
        {"too wide", File("P5 20000 1 255\n", {}), "larger than the 16384 x 16384"},
        {"maxval too large", File("P5 1 1 70000\n", {0, 0}), "maxval 70000 is too large"},
        {"maxval 0", File("P5 1 1 0\n", {0}), "a maxval of 0"},
        {"too short", File("P5 2 2 255\n", {1, 2, 3}), "ends before its last row"},
        {"sample above maxval", File("P5 2 1 100\n", {50, 101}), "101 is above its maxval of 100"},
        {"depth not the type's",
         File(pam + "DEPTH 3\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n", {1, 2, 3}),
         "GRAYSCALE wants a depth of 1, not 3"},
        {"unknown type", File(pam + "DEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n", {1, 2, 3, 4}),
         "the tuple type CMYK is not read"},
        {"no ENDHDR", File(pam + "DEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\n", {}),
         "the header ends early"},
        {"unknown line", File(pam + "DEPTH 1\nCOLOURS 2\nENDHDR\n", {0}),
         "unknown header line 'COLOURS'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadAll(c.file);
            // Reached only when nothing was thrown; without it a malformed file that was accepted
            // would pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const ImageError& error) {
            const std::string message = error.what();
            // rfind from position 0 can match only at the very start, so the file's name must lead
            // the message.
            EXPECT_EQ(message.rfind("test: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
    }
}

TEST(PnmReader, SizesAreCheckedAgainstTheLimitsBeforeTheRaster) {
    // The header claims more than the limits; the raster it would need is not there,
    // and it is the size that is refused.
    try {
        // The raster would take 100 x 100 x 3 samples of 2 bytes, 60000 in all. Were it looked at
        // first, the message would be about missing rows and the search below would fail.
        ReadAll(File("P6 100 100 65535\n", {}), {64, 64});
        ADD_FAILURE() << "read";
    } catch (const ImageError& error) {
        EXPECT_NE(std::string(error.what()).find("larger than the 64 x 64"), std::string::npos)
            << error.what();
    }
    // A width equal to the limit is still allowed: 64 bytes of 1 come back as 192 samples of 257.
    EXPECT_EQ(ReadAll(File("P5 64 1 255\n", Bytes(64, 1)), {64, 64}).rgb, Samples(3 * 64, k8(1)));
}

}  // namespace
}  // namespace molvex::image
