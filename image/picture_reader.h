#pragma once
// Reading PNG, JPEG and WebP files, Windows bitmaps and binary netpbm files (PGM,
// PPM and PAM), whatever their layout, a row at a time: every row as 16-bit red,
// green and blue samples, and the palette index too for indexed pictures. Sizes are
// checked against limits before anything is allocated for them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/picture_signature.h"

namespace molvex::image {

enum class SampleKind { kIndexed, kGrey, kColour };

struct PictureInfo {
    int32_t width = 0;
    int32_t height = 0;
    SampleKind kind = SampleKind::kColour;
    int bitsPerSample = 8;  // 1..16: of the stored samples (of the index when indexed)
    Palette palette;        // indexed pictures
    Resolution resolution;
};

struct ReadLimits {
    int32_t maxWidth = 16384;
    int32_t maxHeight = 16384;
    // An interlaced PNG's rows are gathered in bands of at most this many bytes; a
    // picture needing more is read from its start again for each further band.
    size_t mostGatheredBytes = size_t{384} << 20;
};

class ByteSource;

class PictureReader {
  public:
    // Opens a picture, known by its signature, and reads its headers; throws
    // ImageError naming path for what is no picture, cannot be read or is larger than
    // the limits. Only regular files are opened (see OpenInputFile).
    explicit PictureReader(const std::string& path, ReadLimits limits = {});
    // The same from bytes in memory (tests, fuzzing); name is used in messages.
    PictureReader(std::vector<uint8_t> bytes, const std::string& name, ReadLimits limits = {});
    // The same from a file already open (a ByteSource over a descriptor or memory),
    // read from its start however much of it was read before.
    explicit PictureReader(std::unique_ptr<ByteSource> source, ReadLimits limits = {});
    ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    const PictureInfo& Info() const;
    FileKind File() const { return file_; }
    // Throws the ImageError the constructor throws for a picture larger than limits,
    // for a reader opened with wider ones (to learn a picture's kind before the
    // limits of what it is read for are known).
    void Require(ReadLimits limits) const;

    // The next row, top row first: 3 x width samples 0..65535 (8-bit samples scaled
    // by 257, so 255 is 65535) and, when indices is not null and the picture is
    // indexed, width indices. Throws ImageError when the file ends early or is
    // corrupt.
    void ReadRow(uint16_t* rgb, uint8_t* indices = nullptr);
    // The same for a grey picture, without the copies: width samples, each pixel's
    // red (its green and blue are the same). Throws std::logic_error when the
    // picture is not grey.
    void ReadGreyRow(uint16_t* grey);
    // Goes back to the top row: the file is read again from its start through the
    // descriptor it was opened with (never opened again), its headers anew. Throws
    // ImageError as the constructor does.
    void Rewind();

    class Format;  // one per file format

  private:
    std::string name_;
    FileKind file_ = FileKind::kBitmap;
    ReadLimits limits_;
    std::unique_ptr<Format> format_;
};

// True when the bytes begin with the PNG signature (what PictureReader goes by).
bool HasPngSignature(const uint8_t* bytes, size_t count);
// True when they begin with the signature of a binary netpbm file: P5, P6 or P7.
bool HasPnmSignature(const uint8_t* bytes, size_t count);

// A whole picture in 8-bit colour (the decoder's input); 16-bit samples are rounded
// to the nearest, (v + 128) / 257.
RgbImage ReadRgbImage(const std::string& path, ReadLimits limits = {});

}  // namespace molvex::image
