#pragma once
// One picture by the constrained method, in memory from depth map to output file:
// the depth map's rows at full precision, the viewing model's separations, the
// synthesis on every core, and the picture written beside the output and renamed
// when whole.

#include <cstdint>
#include <memory>
#include <string>

#include "image/image.h"
#include "image/picture_reader.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/depth_rows.h"
#include "tools/molvex_hide/cli_options.h"
#include "tools/molvex_hide/rows_taken.h"

namespace molvex::cli {

// A pattern file read once for the run, or random dots drawn for each picture.
struct ConstrainedPattern {
    std::string path;  // empty for dots
    image::IndexedImage picture;
    int dots = 0;
};

// The depth map file, or the SOURCE drawn by the options, as rows; throws ImageError.
std::unique_ptr<stereo::DepthRows> OpenDepthOperand(const std::string& depth,
                                                    const HideOptions& options,
                                                    image::ReadLimits limits);

// Refuses (Failure) a pattern file that cannot be read.
ConstrainedPattern LoadConstrainedPattern(const std::string& path, int dots);

// What was made, for the report.
struct ConstrainedPicture {
    stereo::ViewingModel model;
    int oversample = 1;
    int32_t width = 0, height = 0;
    stereo::SynthesisStats stats;
    image::RgbImage colours;    // the picture as written, for decoding it back
    image::Image<float> depth;  // the depth map's z as the synthesis read it
};

// Makes output from the depth map, read from opened when given (a reader of depth
// no row was read from) or else from the file; refuses with Failure. The
// picture's colours and depth are kept in the result only when keep is set, for the
// report. rowsTaken, when set, is told each time the synthesis has taken another row
// of the depth map.
ConstrainedPicture MakeConstrainedFile(const HideOptions& options, uint32_t seed,
                                       const std::string& depth,
                                       std::unique_ptr<image::PictureReader> opened,
                                       const ConstrainedPattern& pattern, const std::string& output,
                                       bool keep, const RowsTaken& rowsTaken = {});

}  // namespace molvex::cli
