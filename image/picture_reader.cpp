/*
 * Chooses a decoder by a file's first bytes and passes PictureReader's calls on to it. The
 * constructors all end in the one taking a ByteSource, which hands the source over to the format;
 * Rewind takes it back and builds a fresh format on it. The size check and the reading of a whole
 * picture into 8-bit colour sit beside them.
 */
#include "image/picture_reader.h"

#include <stdexcept>
#include <string>

#include "image/image_error.h"
#include "image/picture_format.h"
#include "image/picture_signature.h"
#include "image/sample_scaling.h"

namespace molvex::image {

namespace {

// The kind of picture by its signature, the source left at the file's start.
FileKind KindOf(ByteSource& source) {
    uint8_t head[kSignatureBytes] = {};
    if (!source.Seek(0)) FailImage(source.Name(), "cannot read it from its start");
    const size_t got = source.Read(head, sizeof head);
    if (!source.Seek(0)) FailImage(source.Name(), "cannot read it from its start again");
    return KindBySignature(head, got);
}

std::unique_ptr<PictureReader::Format> OpenFormat(FileKind kind, std::unique_ptr<ByteSource> source,
                                                  ReadLimits limits) {
    switch (kind) {
        case FileKind::kPng:
            return OpenPng(std::move(source), limits);
        case FileKind::kJpeg:
            return OpenJpeg(std::move(source), limits);
        case FileKind::kWebp:
            return OpenWebp(std::move(source), limits);
        case FileKind::kNetpbm:
            return OpenPnm(std::move(source), limits);
        case FileKind::kBitmap:
            return OpenBitmap(std::move(source), limits);
        case FileKind::kUnknown:
            break;
    }
    // Only an unknown kind gets here, with source not moved from, so its name can still be read.
    throw ImageError(NotAPicture(source->Name()));
}

}  // namespace

// Goes through a full colour row, allocated anew on each call, and keeps each pixel's red;
// PngFormat overrides it to skip both.
void PictureReader::Format::ReadGreyRow(uint16_t* grey) {
    const auto width = static_cast<size_t>(Info().width);
    std::vector<uint16_t> rgb(3 * width);
    ReadRow(rgb.data(), nullptr);
    for (size_t x = 0; x < width; ++x) grey[x] = rgb[3 * x];
}

// Takes 64-bit sizes so that a format can pass what its header says before narrowing it:
// PngFormat's are unsigned 32-bit. The limits themselves are allowed, so a width of 16384 passes
// the default and 16385 does not.
void CheckPictureSize(const std::string& name, int64_t width, int64_t height, ReadLimits limits) {
    if (width < 1 || height < 1) {
        FailImage(name, "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels has no pixels to read");
    }
    if (width > limits.maxWidth || height > limits.maxHeight) {
        FailImage(name, std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is larger than the " + std::to_string(limits.maxWidth) +
                            " x " + std::to_string(limits.maxHeight) + " supported");
    }
}

PictureReader::PictureReader(const std::string& path, ReadLimits limits)
    : PictureReader(std::make_unique<ByteSource>(path), limits) {}

PictureReader::PictureReader(std::vector<uint8_t> bytes, const std::string& name, ReadLimits limits)
    : PictureReader(std::make_unique<ByteSource>(std::move(bytes), name), limits) {}

// The name and kind are taken while the source is still held here, since OpenFormat gives it away.
PictureReader::PictureReader(std::unique_ptr<ByteSource> source, ReadLimits limits)
    : name_(source->Name()), file_(KindOf(*source)), limits_(limits) {
    format_ = OpenFormat(file_, std::move(source), limits);
}

void PictureReader::Rewind() {
    // Must come before the reset, as the format owns the source and would take it along.
    std::unique_ptr<ByteSource> source = format_->TakeSource();
    // What the format holds of the picture goes before it is read again.
    format_.reset();
    if (!source->Seek(0)) FailImage(name_, "cannot read it from its start again");
    format_ = OpenFormat(file_, std::move(source), limits_);
}

void PictureReader::Require(ReadLimits limits) const {
    CheckPictureSize(name_, Info().width, Info().height, limits);
}

// Defined here because destroying the format needs the full definition of Format, which the class
// only declares.
PictureReader::~PictureReader() = default;

const PictureInfo& PictureReader::Info() const {
    return format_->Info();
}

void PictureReader::ReadRow(uint16_t* rgb, uint8_t* indices) {
    format_->ReadRow(rgb, indices);
}

void PictureReader::ReadGreyRow(uint16_t* grey) {
    // Formats rely on this check: PngFormat takes one sample a pixel, which would misread a colour
    // row.
    if (Info().kind != SampleKind::kGrey) throw std::logic_error("grey rows of a picture not grey");
    format_->ReadGreyRow(grey);
}

RgbImage ReadRgbImage(const std::string& path, ReadLimits limits) {
    PictureReader reader(path, limits);
    // Refers into the format, so it holds only while the reader is not rewound.
    const PictureInfo& info = reader.Info();
    RgbImage image(info.width, info.height);
    std::vector<uint16_t> row(3 * static_cast<size_t>(info.width));
    for (int32_t y = 0; y < info.height; ++y) {
        reader.ReadRow(row.data());
        Rgb8* to = image.Row(y);
        for (int32_t x = 0; x < info.width; ++x) {
            to[x] = Rgb8{Scale16To8(row[3 * x]), Scale16To8(row[3 * x + 1]),
                         Scale16To8(row[3 * x + 2])};
        }
    }
    return image;
}

}  // namespace molvex::image
