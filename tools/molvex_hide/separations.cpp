#include "tools/molvex_hide/separations.h"

#include <cstdio>

#include "stereo/viewing_model.h"

namespace molvex::cli {

double FarSeparation(const HideOptions& options, const ConstrainedPattern& pattern) {
    if (options.eyeSeparationMm && options.dpi) {
        return stereo::FarSeparationFor(*options.eyeSeparationMm, *options.dpi);
    }
    if (options.repeatWidth) return *options.repeatWidth;
    return pattern.dots ? kDefaultDotsRepeat : pattern.picture.indices.Width();
}

std::string FormatPixels(double pixels) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f px", pixels);
    return text;
}

}  // namespace molvex::cli
