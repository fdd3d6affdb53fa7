// Reading bitmap rows into rowBuffer: stored rows, run-length coded rows, and
// unpacking 1- and 4-bit pixels.

#include "bitmap/row_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

using test::EndCode;

using test::TempFolder;
using Bytes = std::vector<uint8_t>;

// A cell that still holds this value after a call was not written, so many expectations end with
// one kOld to pin where the stored pixels stop.
constexpr uint8_t kOld = 0xEE;  // what rowBuffer held before the call

// Compression 0 stands for stored rows and 1 for RLE8 in the tests below. The width is in pixels;
// the reader has to work out the stored bytes from it and the bit count.
BitmapInfoHeader Info(int32_t width, uint16_t bitCount, int32_t compression) {
    BitmapInfoHeader info;
    info.biSize = 40;
    info.biWidth = width;
    info.biHeight = 1;
    info.biBitCount = bitCount;
    info.biCompression = compression;
    return info;
}

// Copies the cells from `from` up to but not including `to`, so `to` may be at most
// kRowBufferSize.
Bytes Buffer(size_t from, size_t to) {
    return Bytes(rowBuffer.begin() + from, rowBuffer.begin() + to);
}

// rowBuffer and rlePair are globals that outlive a test, so both are reset before each one. Other
// decoder state is kept with the open file and is seen through file.Carry().
class RowReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rowBuffer.fill(kOld);
        rlePair = RlePair{};
    }
    // The bytes as the row data of an open file, positioned at their start.
    ByteFile& Rows(const Bytes& bytes) {
        // The same name and the same ByteFile serve each call, so a test that loads several byte
        // sequences closes the file before it calls this again.
        folder.Write("ROWS.BMP", bytes);
        file.Open("ROWS.BMP");
        return file;
    }
    // Declared first and so destroyed last, after the ByteFile that may still be open on a file in
    // it.
    TempFolder folder;
    HeadlessPlatform platform;
    ByteFile file;
};

// A row's bits are rounded up to units of 32: 101 pixels of 4 bits are 404 bits, 13 units, 52
// bytes. Widths of zero or less give 0. The largest width rounds up to 2147483648, one more than
// 32 signed bits hold, hence the 64-bit result.
TEST(StoredRowBytesTest, RoundsEachRowUpToWholeFourByteUnits) {
    struct Case {
        int32_t width;
        int bits;
        int64_t bytes;
    };
    const Case cases[] = {{101, 8, 104},
                          {640, 8, 640},
                          {1, 8, 4},
                          {101, 4, 52},
                          {8, 4, 4},
                          {9, 4, 8},
                          {100, 1, 16},
                          {32, 1, 4},
                          {33, 1, 8},
                          {4096, 8, 4096},
                          {0, 8, 0},
                          {-5, 8, 0},
                          {2147483647, 8, 2147483648LL}};
    for (const Case& c : cases) {
        EXPECT_EQ(StoredRowBytes(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
    }
}

// ---- uncompressed ----

TEST_F(RowReaderTest, UncompressedRowsAreReadAsStoredPadBytesIncluded) {
    struct Case {
        int32_t width;
        uint16_t bits;
        size_t stored;
    };
    const Case cases[] = {{101, 8, 104}, {640, 8, 640}, {101, 4, 52}, {100, 1, 16}, {32, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " pixels of " << c.bits << " bits");
        rowBuffer.fill(kOld);
        Bytes data;
        // Two rows' worth of bytes. As 13 is odd the values repeat only after 256, and no stored
        // size here is a multiple of 256, so the second row differs from the first at each
        // position and a row read twice would show.
        for (size_t i = 0; i < 2 * c.stored; ++i) data.push_back(static_cast<uint8_t>(i * 13 + 1));
        Rows(data);
        ReadBitmapRow(file, Info(c.width, c.bits, 0));
        EXPECT_EQ(file.Position(), static_cast<int64_t>(c.stored));
        EXPECT_EQ(Buffer(0, c.stored), Bytes(data.begin(), data.begin() + c.stored));
        EXPECT_EQ(rowBuffer[c.stored], kOld);
        ReadBitmapRow(file, Info(c.width, c.bits, 0));
        EXPECT_EQ(Buffer(0, c.stored), Bytes(data.begin() + c.stored, data.end()));
        // Eof is true as soon as the last byte has been consumed; no further read has to fail
        // first.
        EXPECT_TRUE(file.Eof());
        file.Close();
    }
}

TEST_F(RowReaderTest, OtherBitCountsReadNothing) {
    Rows({1, 2, 3, 4, 5, 6, 7, 8});
    // The file is not reopened between bit counts, so a single byte consumed by any of them would
    // show in the position of the later ones too.
    for (uint16_t bits : {2, 16, 24, 32}) {
        ReadBitmapRow(file, Info(4, bits, 0));
        EXPECT_EQ(file.Position(), 0) << bits;
    }
    EXPECT_EQ(Buffer(0, 8), Bytes(8, kOld));
}

TEST_F(RowReaderTest, AStoredRowLongerThanTheBufferKeepsItsFirstBytesAndSkipsTheRest) {
    Bytes data(2 * 4100);
    // The second row starts with 4100 % 251 = 84. Had the three bytes that do not fit the 4097 of
    // rowBuffer been left in the file, it would start with 4097 % 251 = 81.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
    Rows(data);
    ReadBitmapRow(file, Info(4100, 8, 0));
    EXPECT_EQ(file.Position(), 4100);
    EXPECT_EQ(Buffer(0, kRowBufferSize), Bytes(data.begin(), data.begin() + kRowBufferSize));
    ReadBitmapRow(file, Info(4100, 8, 0));
    EXPECT_EQ(Buffer(0, 10), Bytes(data.begin() + 4100, data.begin() + 4110));
}

// 101 pixels are stored in 104 bytes, so with 103 just a pad byte is missing, and that already
// ends the program with status 100. In the second part the 4097 bytes that fit are there and the
// missing one lies among those to be dropped.
TEST_F(RowReaderTest, AStoredRowCutShortIsAShortRead) {
    Rows(Bytes(103, 7));
    EXPECT_EQ(EndCode([&] { ReadBitmapRow(file, Info(101, 8, 0)); }), 100);
    file.Close();
    Rows(Bytes(4199, 7));
    EXPECT_EQ(EndCode([&] { ReadBitmapRow(file, Info(4200, 8, 0)); }), 100)
        << "in the skipped tail";
}

// ---- RLE8 ----

TEST_F(RowReaderTest, Rle8WorkedExample) {
    // 03 05 is a run of three 5s. 00 03 announces three literal bytes, which an extra 00 pads to
    // an even count. The closing 00 00 is the end of the line and is consumed with the row, so the
    // position is 10.
    Rows({0x03, 0x05, 0x00, 0x03, 0x0A, 0x0B, 0x0C, 0x00, 0x00, 0x00});
    ReadBitmapRow(file, Info(6, 8, 1));
    EXPECT_EQ(Buffer(0, 7), (Bytes{0x05, 0x05, 0x05, 0x0A, 0x0B, 0x0C, kOld}));
    EXPECT_EQ(file.Position(), 10);
}

struct Rle8Case {
    const char* what;
    int32_t width;
    Bytes data;
    Bytes row;         // rowBuffer from 0 after the call
    int64_t consumed;  // file position after the call
};

// A row ends at an end mark or once its width is reached, and in the second case the next pair has
// been consumed already. That pair is normally the row's own end-of-line mark; left in the file,
// it would be met by the next call. Pixels that no pair reaches keep what rowBuffer held, while
// those passed by a delta become 0.
TEST_F(RowReaderTest, Rle8RowsFollowThePairsAndTheReadAhead) {
    const std::vector<Rle8Case> cases = {
        {"run then run to full width",
         10,
         {0x09, 0x07, 0x01, 0x08, 0x00, 0x00},
         {7, 7, 7, 7, 7, 7, 7, 7, 7, 8, kOld},
         6},
        {"absolute run of 5 takes 6 bytes",
         5,
         {0x00, 0x05, 1, 2, 3, 4, 5, 0x00, 0x00, 0x00},
         {1, 2, 3, 4, 5, kOld},
         10},
        {"short row keeps the old bytes",
         6,
         {0x02, 0x09, 0x00, 0x00, 0x04, 0x01},
         {9, 9, kOld, kOld, kOld, kOld},
         4},
        {"full row passes over the pair read ahead",
         2,
         {0x02, 0x09, 0x03, 0x04, 0x05, 0x06},
         {9, 9, kOld},
         4},
        {"runs past the width are stored as they come",
         3,
         {0x05, 0x02, 0x00, 0x00},
         {2, 2, 2, 2, 2, kOld},
         4},
        {"end of line first is passed",
         4,
         {0x00, 0x00, 0x04, 0x03, 0x00, 0x00},
         {3, 3, 3, 3, kOld},
         6},
        {"the pair read at the end of the file is not acted on",
         8,
         {0x02, 0x01, 0x02, 0x06},
         {1, 1, kOld},
         4},
        {"end of bitmap first stores nothing", 4, {0x00, 0x01, 0x04, 0x05}, {kOld, kOld}, 2},
        {"end of bitmap ends a row", 6, {0x02, 0x01, 0x00, 0x01, 0x04, 0x05}, {1, 1, kOld}, 4},
        {"horizontal delta skips pixels as index 0",
         8,
         {0x02, 0x05, 0x00, 0x02, 0x03, 0x00, 0x01, 0x06, 0x00, 0x00},
         {5, 5, 0, 0, 0, 6, kOld},
         10},
    };
    for (const Rle8Case& c : cases) {
        SCOPED_TRACE(c.what);
        rowBuffer.fill(kOld);
        Rows(c.data);
        ReadBitmapRow(file, Info(c.width, 8, 1));
        EXPECT_EQ(Buffer(0, c.row.size()), c.row);
        EXPECT_EQ(file.Position(), c.consumed);
        file.Close();
    }
}

TEST_F(RowReaderTest, Rle8EndOfLineThenEndOfBitmap) {
    Rows({0x04, 0x01, 0x00, 0x00, 0x04, 0x02, 0x00, 0x00, 0x00, 0x01});
    const BitmapInfoHeader info = Info(4, 8, 1);
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 4), (Bytes{1, 1, 1, 1}));
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 4), (Bytes{2, 2, 2, 2}));
    EXPECT_EQ(file.Position(), 8);
    EXPECT_FALSE(file.Carry().endOfBitmap);
    // Two bytes are still unread here, so a caller that loops until Eof makes one more call, which
    // yields no row. The endOfBitmap flag is how it can tell.
    ASSERT_FALSE(file.Eof());
    // The last call consumes the end-of-bitmap pair, stores nothing and tells so.
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 4), (Bytes{2, 2, 2, 2}));
    EXPECT_TRUE(file.Eof());
    EXPECT_TRUE(file.Carry().endOfBitmap);
    // At the end of the file a call stores nothing either.
    rowBuffer.fill(kOld);
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 4), Bytes(4, kOld));
    EXPECT_TRUE(file.Carry().endOfBitmap);
    // Back at the first row the decoder starts afresh.
    file.Seek(0);
    // Seeking also clears what was carried between calls; otherwise the remembered end of the
    // bitmap would keep the first row from being decoded again.
    EXPECT_FALSE(file.Carry().endOfBitmap);
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 4), (Bytes{1, 1, 1, 1}));
}

TEST_F(RowReaderTest, Rle8AfterAnEndOfBitmapNoRowsFollow) {
    // The end-of-bitmap pair cuts a row short; whatever stands behind it is not a row.
    Rows({0x02, 0x03, 0x00, 0x01, 0x04, 0x09, 0x00, 0x00});
    const BitmapInfoHeader info = Info(4, 8, 1);
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 3), (Bytes{3, 3, kOld}));
    EXPECT_FALSE(file.Carry().endOfBitmap) << "that call delivered a row";
    // The mark was consumed by the first call, so this one knows of the end from the state kept
    // with the file. It reads nothing: the position stays at 4, before 04 09.
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 3), (Bytes{3, 3, kOld}));
    EXPECT_TRUE(file.Carry().endOfBitmap);
    EXPECT_EQ(file.Position(), 4);
}

TEST_F(RowReaderTest, Rle8VerticalDeltaEndsTheRowAndOwesBlankRows) {
    // Row 1: 3, then a move 1 right and 3 rows up: the rest of row 1 and all of rows 2
    // and 3 are 0, row 4 starts at column 2.
    Rows({0x01, 0x03, 0x00, 0x02, 0x01, 0x03, 0x02, 0x04, 0x00, 0x00, 0x00, 0x01});
    const BitmapInfoHeader info = Info(4, 8, 1);
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 5), (Bytes{3, 0, 0, 0, kOld}));
    EXPECT_EQ(file.Position(), 6) << "nothing is read ahead past a row-ending delta";
    // A move of 3 rows up leaves 3 - 1 = 2 blank rows between. Each takes a call of its own that
    // consumes no bytes, and the refill with kOld proves that the zeros are written each time.
    for (int blank = 0; blank < 2; ++blank) {
        rowBuffer.fill(kOld);
        ReadBitmapRow(file, info);
        EXPECT_EQ(Buffer(0, 5), (Bytes{0, 0, 0, 0, kOld}));
        EXPECT_EQ(file.Position(), 6);
    }
    // The owed rows are used up, so decoding goes on at column 1 + 1 = 2. The run of two 4s fills
    // the width and the 00 00 behind it is read ahead, which moves the position from 6 to 10.
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 5), (Bytes{0, 0, 4, 4, kOld}));
    EXPECT_EQ(file.Position(), 10);
    ReadBitmapRow(file, info);
    EXPECT_TRUE(file.Carry().endOfBitmap);
    EXPECT_TRUE(file.Eof());
}

// 02 09 fills the row, so the delta is the pair read ahead, and its two offset bytes must go with
// it: 2 + 2 + 2 = 6. Column 2 is already the width, so the next row shows just skipped pixels and
// the run of 5s does not appear in it.
TEST_F(RowReaderTest, Rle8DeltaReadAheadAfterAFullRowKeepsThePairsInStep) {
    Rows({0x02, 0x09, 0x00, 0x02, 0x00, 0x01, 0x02, 0x05, 0x00, 0x00});
    const BitmapInfoHeader info = Info(2, 8, 1);
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 2), (Bytes{9, 9}));
    EXPECT_EQ(file.Position(), 6) << "the delta's offsets are not left to be read as a pair";
    ReadBitmapRow(file, info);
    EXPECT_EQ(Buffer(0, 2), (Bytes{0, 0})) << "the next row is entered at column 2";
    EXPECT_EQ(file.Position(), 10);
}

TEST_F(RowReaderTest, Rle8NeverStoresPastTheBufferButCountsOn) {
    // Row 1: 17 runs of 255 and one of 65 make 4400 pixels, a full row of width 4400;
    // the pair read ahead behind it is passed over only if the count reached 4400.
    Bytes data;
    for (int i = 0; i < 17; ++i) data.insert(data.end(), {0xFF, 0x07});
    data.insert(data.end(), {0x41, 0x07, 0x05, 0x09});
    // Row 2: 4090 pixels of 1, then an absolute run of 9 across the buffer's end.
    for (int i = 0; i < 16; ++i) data.insert(data.end(), {0xFF, 0x01});
    // 16 runs of 255 and one of 10 make 4090 pixels, so the nine literals belong at columns 4090
    // to 4098. The buffer ends at 4096: seven are stored, two are dropped, and all nine and the
    // pad byte still have to be consumed.
    data.insert(data.end(), {0x0A, 0x01, 0x00, 0x09});
    for (int i = 0; i < 9; ++i) data.push_back(static_cast<uint8_t>(0x20 + i));
    data.push_back(0x00);  // pad
    data.insert(data.end(), {0x00, 0x00, 0x03, 0x05, 0x00, 0x00});
    Rows(data);

    ReadBitmapRow(file, Info(4400, 8, 1));
    EXPECT_EQ(Buffer(0, kRowBufferSize), Bytes(kRowBufferSize, 7));
    EXPECT_EQ(file.Position(), 2 * 18 + 2);

    // The width of 8000 is never reached, so the row is ended by its 00 00 mark and not by a full
    // count.
    ReadBitmapRow(file, Info(8000, 8, 1));
    EXPECT_EQ(Buffer(4088, kRowBufferSize),
              (Bytes{1, 1, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26}));
    EXPECT_EQ(file.Position(), static_cast<int64_t>(data.size()) - 4) << "padded run consumed";

    ReadBitmapRow(file, Info(3, 8, 1));
    // The fourth cell is a 1 left from the row before: a call does not clear rowBuffer.
    EXPECT_EQ(Buffer(0, 4), (Bytes{5, 5, 5, 1}));
    EXPECT_TRUE(file.Eof());
}

// The width of 8 is more than any of these bytes fill, so the decoder has to go on reading into
// the cut. A file that ends between whole pairs is no error, as the case above of the pair read at
// the end of the file shows.
TEST_F(RowReaderTest, Rle8FileEndingInsideARunIsAShortRead) {
    const std::vector<Bytes> cut = {
        {0x00, 0x05, 0x01, 0x02},        // inside an absolute run
        {0x00, 0x03, 0x01, 0x02, 0x03},  // before its pad byte
        {0x00, 0x02, 0x01},              // inside a delta's offsets
        {0x02, 0x01, 0x05},              // half a pair
    };
    for (const Bytes& data : cut) {
        Rows(data);
        EXPECT_EQ(EndCode([&] { ReadBitmapRow(file, Info(8, 8, 1)); }), 100);
        file.Close();
    }
}

// A run stores its value as one whole byte per pixel even when the header says 4 bits: 0x0F gives
// 15, 15, 15 and is not split into 0 and 15.
TEST_F(RowReaderTest, Rle8IsAppliedWhateverTheBitCountSays) {
    Rows({0x03, 0x0F, 0x00, 0x00});
    ReadBitmapRow(file, Info(3, 4, 1));
    EXPECT_EQ(Buffer(0, 4), (Bytes{15, 15, 15, kOld}));
}

// Status 0 sets this apart from the 100 of a short read. The program ends before any row byte is
// consumed.
TEST_F(RowReaderTest, OtherCompressionsEndTheProgramWithStatusZero) {
    Rows({0x03, 0x0F, 0x00, 0x00});
    for (int32_t compression : {2, 3, -1}) {
        EXPECT_EQ(EndCode([&] { ReadBitmapRow(file, Info(3, 8, compression)); }), 0) << compression;
    }
    EXPECT_EQ(file.Position(), 0);
}

// ---- unpacking ----

TEST(UnpackRowTest, SpreadsPackedPixelsHighBitsFirstInPlace) {
    // Packed and unpacked pixels share rowBuffer, so a packed byte must be read before a pixel
    // lands on it: pixel 1 belongs in cell 1, where 0x34 still waits. Five pixels take two and a
    // half bytes, and the low half of 0x5F is dropped.
    rowBuffer.fill(kOld);
    rowBuffer[0] = 0x12, rowBuffer[1] = 0x34, rowBuffer[2] = 0x5F;
    UnpackRow(4, 5);
    EXPECT_EQ(Buffer(0, 6), (Bytes{1, 2, 3, 4, 5, kOld}));

    rowBuffer.fill(kOld);
    rowBuffer[0] = 0xA5, rowBuffer[1] = 0xC0;
    UnpackRow(1, 10);
    EXPECT_EQ(Buffer(0, 11), (Bytes{1, 0, 1, 0, 0, 1, 0, 1, 1, 1, kOld}));

    // Pixels of 8 bits already fill a byte each, so the row stays as it is.
    rowBuffer[0] = 0xA5;
    UnpackRow(8, 10);
    EXPECT_EQ(rowBuffer[0], 0xA5);
}

TEST(UnpackRowTest, AFullWidthRowMatchesAPlainUnpacking) {
    for (int bits : {1, 4}) {
        SCOPED_TRACE(bits);
        Bytes packed(4096 * bits / 8);
        for (size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<uint8_t>(i * 37 + 11);
        std::copy(packed.begin(), packed.end(), rowBuffer.begin());
        // The last cell of rowBuffer, one past the 4096 pixels that are unpacked at most; the
        // width of 5000 below must not reach it.
        rowBuffer[4096] = kOld;
        UnpackRow(bits, 5000);  // capped at 4096
        const int perByte = 8 / bits;
        for (int x = 0; x < 4096; ++x) {
            // The leftmost pixel sits in the highest bits: for 4 bits, x = 0 shifts by 8 - 4 = 4
            // and x = 1 by 0; for 1 bit, x = 9 is the second pixel of its byte and shifts by 6.
            const int shift = 8 - bits * (x % perByte + 1);
            ASSERT_EQ(rowBuffer[x], (packed[x / perByte] >> shift) & ((1 << bits) - 1)) << x;
        }
        EXPECT_EQ(rowBuffer[4096], kOld);
    }
}

}  // namespace
}  // namespace molvex
