#pragma once
// What each file format's reader does behind PictureReader, and how each is opened.

#include <cstdint>
#include <memory>

#include "image/byte_source.h"
#include "image/picture_reader.h"

namespace molvex::image {

class PictureReader::Format {
  public:
    virtual ~Format() = default;
    virtual const PictureInfo& Info() const = 0;
    // Hands back the file it reads, to be opened again from its start; the format
    // cannot read on after it.
    virtual std::unique_ptr<ByteSource> TakeSource() = 0;
    // As PictureReader::ReadRow.
    virtual void ReadRow(uint16_t* rgb, uint8_t* indices) = 0;
    // As PictureReader::ReadGreyRow, for grey pictures only; by default through
    // ReadRow.
    virtual void ReadGreyRow(uint16_t* grey);
};

// Each reads the headers and refuses (ImageError) what it cannot read or what is
// larger than limits, before allocating anything sized from them.
std::unique_ptr<PictureReader::Format> OpenPng(std::unique_ptr<ByteSource> source,
                                               ReadLimits limits);
std::unique_ptr<PictureReader::Format> OpenJpeg(std::unique_ptr<ByteSource> source,
                                                ReadLimits limits);
std::unique_ptr<PictureReader::Format> OpenWebp(std::unique_ptr<ByteSource> source,
                                                ReadLimits limits);
std::unique_ptr<PictureReader::Format> OpenPnm(std::unique_ptr<ByteSource> source,
                                               ReadLimits limits);
std::unique_ptr<PictureReader::Format> OpenBitmap(std::unique_ptr<ByteSource> source,
                                                  ReadLimits limits);

// Refuses a width or height outside 1..limits, naming the file.
void CheckPictureSize(const std::string& name, int64_t width, int64_t height, ReadLimits limits);

}  // namespace molvex::image
