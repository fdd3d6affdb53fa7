#pragma once
// One picture by the constrained method, from the options: the depth map or SOURCE
// opened once, the toolkit's stereogram made and written to the output, and every
// refusal worded for the command line.

#include <cstdint>
#include <memory>
#include <string>

#include "image/picture_reader.h"
#include "stereo/counted_depth_rows.h"
#include "stereo/hide_stereogram.h"
#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

// A pattern file read once for the run, or random dots drawn for each picture.
struct ConstrainedPattern {
    std::string path;  // empty for dots
    stereo::HidePattern hide;
};

// Refuses (Failure) a pattern file that cannot be read. A pattern of more than 256
// colours is kept in full colour unless inPalette (the options ask for a palette
// picture), when it is reduced once here rather than for every picture.
ConstrainedPattern LoadConstrainedPattern(const std::string& path, int dots, bool inPalette);

// Makes output from the depth map, read from opened when given (a reader of depth
// no row was read from) or else from the file; refuses with Failure. With keep the
// result holds what the report measures. rowsTaken, when set, is told each time the
// synthesis has taken another row of the depth map.
std::unique_ptr<stereo::HiddenStereogram> MakeConstrainedFile(
    const HideOptions& options, uint32_t seed, const std::string& depth,
    std::unique_ptr<image::PictureReader> opened, const ConstrainedPattern& pattern,
    const std::string& output, bool keep, const stereo::RowsTaken& rowsTaken = {});

}  // namespace molvex::cli
