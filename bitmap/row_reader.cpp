#include "bitmap/row_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/files.h"
#include "platform/program_end.h"

namespace molvex {

RlePair rlePair;

namespace {

constexpr int kUncompressed = 0;
constexpr int kRle8 = 1;
constexpr int kMaxUnpackedWidth = 4096;

bool IsEndOfLine(const RlePair& pair) {
    return pair.count == 0 && pair.value == 0;
}
bool IsEndOfBitmap(const RlePair& pair) {
    return pair.count == 0 && pair.value == 1;
}
bool IsDelta(const RlePair& pair) {
    return pair.count == 0 && pair.value == 2;
}

// Stores that would land past rowBuffer are dropped; the column count goes on, so
// an over-long row still ends where its pairs say.
void FillRow(int64_t from, int64_t to, uint8_t value) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, kRowBufferSize);
    if (from < to) std::memset(rowBuffer.data() + from, value, static_cast<size_t>(to - from));
}

void SkipBytes(ByteFile& file, int64_t count) {
    // Mostly the one pad byte of an odd absolute run.
    if (count == 1) {
        file.ReadByte();
        return;
    }
    uint8_t discarded[512];
    while (count > 0) {
        const auto chunk = static_cast<size_t>(std::min<int64_t>(count, sizeof discarded));
        file.ReadExact(discarded, chunk);
        count -= static_cast<int64_t>(chunk);
    }
}

void ReadPair(ByteFile& file) {
    const uint8_t count = file.ReadByte();
    rlePair = RlePair{count, file.ReadByte()};
}

// An uncompressed row as stored: packed pixels and pad bytes alike.
void ReadStoredRow(ByteFile& file, const BitmapInfoHeader& info) {
    if (info.biBitCount != 1 && info.biBitCount != 4 && info.biBitCount != 8) return;
    const int64_t stored = StoredRowBytes(info.biWidth, info.biBitCount);
    const int64_t kept = std::min<int64_t>(stored, kRowBufferSize);
    file.ReadExact(rowBuffer.data(), static_cast<size_t>(kept));
    SkipBytes(file, stored - kept);
}

void ReadAbsoluteRun(ByteFile& file, int64_t& k, int length) {
    const int64_t kept = std::clamp<int64_t>(kRowBufferSize - k, 0, length);
    if (kept > 0) file.ReadExact(rowBuffer.data() + k, static_cast<size_t>(kept));
    // The run is padded to an even length.
    SkipBytes(file, length - kept + (length % 2));
    k += length;
}

// A delta moves dx columns right and dy rows up the picture; the pixels it passes
// over are index 0. Returns false when the move leaves the row, which then ends.
bool TakeDelta(ByteFile& file, int64_t& k, int64_t width, RowCarry& carry) {
    uint8_t offsets[2];
    file.ReadExact(offsets, 2);
    const int dx = offsets[0], dy = offsets[1];
    if (dy == 0) {
        FillRow(k, k + dx, 0);
        k += dx;
        return true;
    }
    FillRow(k, width, 0);
    carry.blankRows = dy - 1;
    carry.startColumn =
        static_cast<int32_t>(std::min<int64_t>(k + dx, std::numeric_limits<int32_t>::max()));
    return false;
}

void ReadRle8Row(ByteFile& file, int32_t width) {
    RowCarry& carry = file.Carry();
    carry.endOfBitmap = false;
    const int64_t rowEnd = std::clamp<int64_t>(width, 0, kRowBufferSize);
    // Rows a delta stepped over come first, then the row it stepped into.
    if (carry.blankRows > 0) {
        FillRow(0, rowEnd, 0);
        --carry.blankRows;
        return;
    }
    if (carry.ended) {
        carry.endOfBitmap = true;
        return;
    }
    int64_t k = 0;
    if (carry.startColumn > 0) {
        FillRow(0, std::min<int64_t>(carry.startColumn, rowEnd), 0);
        k = carry.startColumn;
        carry.startColumn = 0;
    }
    // A call at the end of the file has no pair to act on and stores nothing.
    if (file.Eof()) {
        carry.endOfBitmap = (k == 0);
        return;
    }
    ReadPair(file);
    for (;;) {
        const RlePair pair = rlePair;
        if (pair.count > 0) {
            FillRow(k, k + pair.count, pair.value);
            k += pair.count;
        } else if (IsEndOfBitmap(pair)) {
            carry.ended = true;
            carry.endOfBitmap = (k == 0);
            return;
        } else if (IsDelta(pair)) {
            if (!TakeDelta(file, k, width, carry)) return;
        } else if (!IsEndOfLine(pair)) {
            ReadAbsoluteRun(file, k, pair.value);
        }

        // The next pair is read ahead; when the row ends here it is passed over.
        if (file.Eof()) return;
        ReadPair(file);
        const bool atEnd = file.Eof();
        if (atEnd || IsEndOfLine(rlePair) || k == width) {
            if (IsEndOfBitmap(rlePair)) {
                carry.ended = true;
            } else if (IsDelta(rlePair) && !atEnd) {
                // Its offsets follow; left unread they would be taken for a pair.
                TakeDelta(file, k, width, carry);
            }
            return;
        }
    }
}

}  // namespace

int64_t StoredRowBytes(int32_t width, int bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    const int64_t bits = static_cast<int64_t>(width) * bitCount;
    return (bits + 31) / 32 * 4;
}

void ReadBitmapRow(ByteFile& file, BitmapInfoHeader info) {
    switch (info.biCompression) {
        case kUncompressed:
            ReadStoredRow(file, info);
            return;
        case kRle8:
            ReadRle8Row(file, info.biWidth);
            return;
        default:
            EndProgram(0);
    }
}

void UnpackRow(int bitCount, int width) {
    width = std::clamp(width, 0, kMaxUnpackedWidth);
    // From the last pixel backwards, every packed byte is read before its place is
    // overwritten.
    if (bitCount == 4) {
        for (int x = width - 1; x >= 0; --x) {
            const uint8_t packed = rowBuffer[x / 2];
            rowBuffer[x] = (x % 2 == 0) ? packed >> 4 : packed & 0x0F;
        }
    } else if (bitCount == 1) {
        for (int x = width - 1; x >= 0; --x) {
            rowBuffer[x] = (rowBuffer[x / 8] >> (7 - x % 8)) & 1;
        }
    }
}

}  // namespace molvex
