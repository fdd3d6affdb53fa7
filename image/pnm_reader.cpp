// netpbm's binary files: P5 (PGM, grey) and P6 (PPM, colour), and P7 (PAM) with
// the tuple types GRAYSCALE and RGB, each with or without _ALPHA. Samples of a
// maxval above 255 take two bytes, most significant first; every maxval 1..65535 is
// widened to the full 16-bit range, and alpha is dropped. Rows are read where they
// stand in the file, one at a time.

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "image/image_error.h"
#include "image/picture_format.h"

namespace molvex::image {

namespace {

constexpr uint32_t kMostMaxval = 65535;
constexpr uint32_t kFullSample = 65535;
// A header word longer than this is no number or keyword netpbm writes; refusing it
// keeps a malformed header from being read to the end of a large file.
constexpr size_t kMostWordChars = 64;
constexpr int kMostPamHeaderLines = 1000;

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

struct PnmHeader {
    int64_t width = 0;
    int64_t height = 0;
    int depth = 0;  // samples a pixel in the file: 1 to 4
    uint32_t maxval = 0;
    bool colour = false;
};

class HeaderReader {
  public:
    explicit HeaderReader(ByteSource& source) : source_(source) {}

    [[noreturn]] void Fail(const std::string& problem) const {
        FailImage(source_.Name(), "not a readable netpbm file: " + problem);
    }

    // -1 at the end of the file.
    int Next() {
        uint8_t byte = 0;
        return source_.Read(&byte, 1) == 1 ? byte : -1;
    }

    // A P5 or P6 header's next word, past white space and comments (which may also
    // end a word); the one byte after it is consumed too, as after the last word only
    // one may stand before the pixels.
    std::string Word() {
        int c = Next();
        while (IsSpace(c) || c == '#') {
            if (c == '#') SkipComment();
            c = Next();
        }
        std::string word;
        while (c != -1 && !IsSpace(c) && c != '#') {
            if (word.size() == kMostWordChars) Fail("a header word is too long");
            word.push_back(static_cast<char>(c));
            c = Next();
        }
        if (c == '#') SkipComment();
        if (word.empty()) Fail("the header ends early");
        return word;
    }

    // Past the end of the line.
    void SkipComment() {
        int c = Next();
        while (c != '\n' && c != '\r' && c != -1) c = Next();
    }

    // A P7 header's next line, without its line end; nullopt at the end of the file.
    std::optional<std::string> Line() {
        std::string line;
        int c = Next();
        if (c == -1) return std::nullopt;
        while (c != '\n' && c != -1) {
            if (line.size() == kMostWordChars) Fail("a header line is too long");
            line.push_back(static_cast<char>(c));
            c = Next();
        }
        return line;
    }

    int64_t Number(const std::string& word, int64_t most, const char* what) const {
        if (word.empty() || word.size() > 10 ||
            !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            Fail(std::string("the ") + what + " '" + word + "' is not a whole number");
        }
        const int64_t value = std::stoll(word);
        if (value > most) Fail(std::string("the ") + what + " " + word + " is too large");
        return value;
    }

  private:
    ByteSource& source_;
};

// The largest width or height worth parsing: above any ReadLimits, small enough
// for the sizes computed from it.
constexpr int64_t kMostSide = 1 << 30;

PnmHeader ReadPgmOrPpm(HeaderReader& reader, bool colour) {
    PnmHeader header;
    header.colour = colour;
    header.depth = colour ? 3 : 1;
    header.width = reader.Number(reader.Word(), kMostSide, "width");
    header.height = reader.Number(reader.Word(), kMostSide, "height");
    header.maxval = static_cast<uint32_t>(reader.Number(reader.Word(), kMostMaxval, "maxval"));
    return header;
}

// Each line is a keyword and its value, up to ENDHDR.
PnmHeader ReadPam(HeaderReader& reader) {
    PnmHeader header;
    std::string tupleType;
    bool ended = false;
    for (int lines = 0; lines < kMostPamHeaderLines && !ended; ++lines) {
        const std::optional<std::string> line = reader.Line();
        if (!line) reader.Fail("the header ends early");
        const size_t start = line->find_first_not_of(" \t\r");
        if (start == std::string::npos || (*line)[start] == '#') continue;
        const size_t keyEnd = line->find_first_of(" \t\r", start);
        const std::string key = line->substr(start, keyEnd - start);
        std::string value;
        if (keyEnd != std::string::npos) {
            const size_t valueStart = line->find_first_not_of(" \t\r", keyEnd);
            const size_t valueEnd = line->find_last_not_of(" \t\r");
            if (valueStart != std::string::npos)
                value = line->substr(valueStart, valueEnd + 1 - valueStart);
        }
        if (key == "ENDHDR") {
            ended = true;
        } else if (key == "WIDTH") {
            header.width = reader.Number(value, kMostSide, "width");
        } else if (key == "HEIGHT") {
            header.height = reader.Number(value, kMostSide, "height");
        } else if (key == "DEPTH") {
            header.depth = static_cast<int>(reader.Number(value, 4, "depth"));
        } else if (key == "MAXVAL") {
            header.maxval = static_cast<uint32_t>(reader.Number(value, kMostMaxval, "maxval"));
        } else if (key == "TUPLTYPE") {
            tupleType = value;
        } else {
            reader.Fail("unknown header line '" + key + "'");
        }
    }
    if (!ended) reader.Fail("no ENDHDR line");
    struct Kind {
        const char* name;
        int depth;
        bool colour;
    };
    constexpr Kind kKinds[] = {
        {"GRAYSCALE", 1, false},
        {"GRAYSCALE_ALPHA", 2, false},
        {"RGB", 3, true},
        {"RGB_ALPHA", 4, true},
    };
    for (const Kind& kind : kKinds) {
        if (tupleType != kind.name) continue;
        if (header.depth != kind.depth) {
            reader.Fail("tuple type " + tupleType + " wants a depth of " +
                        std::to_string(kind.depth) + ", not " + std::to_string(header.depth));
        }
        header.colour = kind.colour;
        return header;
    }
    reader.Fail(tupleType.empty() ? "no tuple type"
                                  : "the tuple type " + tupleType + " is not read");
}

class PnmFormat final : public PictureReader::Format {
  public:
    PnmFormat(std::unique_ptr<ByteSource> source, ReadLimits limits);

    const PictureInfo& Info() const override { return info_; }
    std::unique_ptr<ByteSource> TakeSource() override { return std::move(source_); }
    void ReadRow(uint16_t* rgb, uint8_t* indices) override;
    void ReadGreyRow(uint16_t* grey) override;

  private:
    void ReadStoredRow();
    uint16_t Sample(size_t s) const;

    std::unique_ptr<ByteSource> source_;
    PictureInfo info_;
    PnmHeader header_;
    bool wide_ = false;  // two bytes a sample
    int32_t rowsRead_ = 0;
    std::vector<uint8_t> stored_;
    std::vector<uint16_t> full_;  // each stored value widened; empty when maxval is 65535
};

PnmFormat::PnmFormat(std::unique_ptr<ByteSource> source, ReadLimits limits)
    : source_(std::move(source)) {
    HeaderReader reader(*source_);
    const int p = reader.Next();
    const int kind = reader.Next();
    if (p != 'P' || kind < '5' || kind > '7') reader.Fail("no P5, P6 or P7 signature");
    if (kind == '7') {
        if (!IsSpace(reader.Next())) reader.Fail("no line end after its signature");
        header_ = ReadPam(reader);
    } else {
        header_ = ReadPgmOrPpm(reader, kind == '6');
    }
    CheckPictureSize(source_->Name(), header_.width, header_.height, limits);
    if (header_.maxval < 1) reader.Fail("a maxval of 0");
    info_.width = static_cast<int32_t>(header_.width);
    info_.height = static_cast<int32_t>(header_.height);
    info_.kind = header_.colour ? SampleKind::kColour : SampleKind::kGrey;
    info_.bitsPerSample = std::bit_width(header_.maxval);
    wide_ = header_.maxval > 255;

    const int64_t rowBytes = header_.width * header_.depth * (wide_ ? 2 : 1);
    if (source_->Size() - source_->Position() < rowBytes * header_.height) {
        FailImage(source_->Name(), "the file ends before its last row");
    }
    stored_.resize(static_cast<size_t>(rowBytes));
    if (header_.maxval != kFullSample) {
        full_.resize(header_.maxval + 1);
        for (uint32_t v = 0; v <= header_.maxval; ++v) {
            full_[v] =
                static_cast<uint16_t>((v * kFullSample + header_.maxval / 2) / header_.maxval);
        }
    }
}

void PnmFormat::ReadStoredRow() {
    if (rowsRead_ >= info_.height) FailImage(source_->Name(), "read past its last row");
    if (!source_->ReadExact(stored_.data(), stored_.size())) {
        FailImage(source_->Name(), "the file ends before its last row");
    }
    ++rowsRead_;
}

// Sample s of the stored row, widened to 16 bits; a value above maxval is refused.
uint16_t PnmFormat::Sample(size_t s) const {
    const uint32_t value =
        wide_ ? (uint32_t{stored_[2 * s]} << 8) | stored_[2 * s + 1] : stored_[s];
    if (full_.empty()) return static_cast<uint16_t>(value);
    if (value > header_.maxval) {
        FailImage(source_->Name(), "a sample of " + std::to_string(value) +
                                       " is above its maxval of " + std::to_string(header_.maxval));
    }
    return full_[value];
}

void PnmFormat::ReadRow(uint16_t* rgb, uint8_t*) {
    ReadStoredRow();
    const auto width = static_cast<size_t>(info_.width);
    const auto depth = static_cast<size_t>(header_.depth);
    for (size_t x = 0; x < width; ++x) {
        const size_t first = x * depth;
        if (header_.colour) {
            for (size_t c = 0; c < 3; ++c) rgb[3 * x + c] = Sample(first + c);
        } else {
            rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = Sample(first);
        }
    }
}

void PnmFormat::ReadGreyRow(uint16_t* grey) {
    ReadStoredRow();
    const auto width = static_cast<size_t>(info_.width);
    const auto depth = static_cast<size_t>(header_.depth);
    if (full_.empty() && depth == 1) {
        for (size_t x = 0; x < width; ++x)
            grey[x] = static_cast<uint16_t>((stored_[2 * x] << 8) | stored_[2 * x + 1]);
        return;
    }
    for (size_t x = 0; x < width; ++x) grey[x] = Sample(x * depth);
}

}  // namespace

bool HasPnmSignature(const uint8_t* bytes, size_t count) {
    return count >= 2 && bytes[0] == 'P' && bytes[1] >= '5' && bytes[1] <= '7';
}

std::unique_ptr<PictureReader::Format> OpenPnm(std::unique_ptr<ByteSource> source,
                                               ReadLimits limits) {
    return std::make_unique<PnmFormat>(std::move(source), limits);
}

}  // namespace molvex::image
