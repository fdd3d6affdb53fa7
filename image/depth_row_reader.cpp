/*
 * Reads one row at a time into buffers reused between calls, then derives the depths from them, so
 * the kept samples belong to those depths.
 */
#include "image/depth_row_reader.h"

#include "image/luminance.h"

namespace molvex::image {

DepthRowReader::DepthRowReader(PictureReader& reader)
    : reader_(reader),
      rgb_(3 * static_cast<size_t>(reader.Info().width)),
      indices_(static_cast<size_t>(reader.Info().width)) {}

void DepthRowReader::Read(uint8_t* depths) {
    reader_.ReadRow(rgb_.data(), indices_.data());
    DepthsOfRow(reader_.Info(), rgb_.data(), indices_.data(), depths);
}

}  // namespace molvex::image
