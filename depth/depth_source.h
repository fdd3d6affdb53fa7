#pragma once
// Depth maps drawn from a SOURCE named on a command line, in place of a depth map
// file: "text:WORDS", or a 3D model file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "depth/camera.h"
#include "image/image.h"
#include "stereo/depth_rows.h"

namespace molvex::depth {

inline constexpr char kTextPrefix[] = "text:";
inline constexpr int32_t kDefaultSourceWidth = 1280;
inline constexpr int32_t kDefaultSourceHeight = 720;

struct SourceSettings {
    int32_t width = kDefaultSourceWidth, height = kDefaultSourceHeight;
    std::string font;             // text: a file or fontconfig name, empty for the default
    std::optional<double> bevel;  // text: pixels
    View view;                    // models
    int threads = 0;              // 0: every core
};

// True for "text:..." and for a name with an extension assimp reads whose file does
// not start as a picture (PNG, netpbm or bitmap) does.
bool IsDepthSource(const std::string& operand);

// The source's depth, white (1) nearest. Throws ImageError with one line naming the
// source for anything it cannot draw.
image::Image<float> DrawSourceDepth(const std::string& source, const SourceSettings& settings);

// A depth operand as the rows the synthesis reads: a SOURCE drawn by the settings a
// few stripes ahead by the threads that read it (see stereo::StripedDepthRows), or
// a depth map file read a row at a time (see stereo::OpenDepthMap).
std::unique_ptr<stereo::DepthRows> OpenDepth(const std::string& operand,
                                             const SourceSettings& settings,
                                             stereo::NearEnd near = stereo::NearEnd::kWhite,
                                             image::ReadLimits limits = {});

// Depth 0..1 as 16-bit grey samples, rounded to the nearest.
image::Grey16Image Grey16Of(const image::Image<float>& depth);

}  // namespace molvex::depth
