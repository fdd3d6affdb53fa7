#pragma once
// The options of depth maps drawn from text and models, as every tool that takes a
// depth SOURCE reads them: --size, --font, --bevel, --view and --perspective.

#include <span>
#include <string>
#include <string_view>

#include "depth/depth_source.h"
#include "tools/common/option_reader.h"

namespace molvex::cli {

// The five options, each taking its value into the settings.
std::span<const Option<depth::SourceSettings>> DepthSourceOptions();
// All but --size, for a tool whose depth takes the size of another picture.
std::span<const Option<depth::SourceSettings>> DepthDrawingOptions();

// The help lines of those options, for the tools' --help.
inline constexpr const char kDepthSourceUsage[] =
    "  --size=WxH          the size of a depth map drawn from a SOURCE (default\n"
    "                        1280x720)\n"
    "  --font=FONT         text: a font file, or a font's fontconfig name such as\n"
    "                        'DejaVu Serif:bold' (default DejaVu Sans Bold)\n"
    "  --bevel=PX          text: the rounded bevel of the letters, in pixels (default\n"
    "                        a twentieth of the letters' size; 0 for none)\n"
    "  --view=YAW,PITCH    model: the camera turned YAW degrees round to the model's\n"
    "                        right and PITCH degrees up (default 0,0: the model's\n"
    "                        front, looking down its -Z axis)\n"
    "  --perspective=DEG   model: a camera of DEG degrees' field of view, 1 to 179\n"
    "                        (default orthographic)\n";

}  // namespace molvex::cli
