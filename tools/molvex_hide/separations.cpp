/*
 * Settles one number, the far separation, from the first source that applies; an eye separation
 * without a dpi falls through to the next one.
 */
#include "tools/molvex_hide/separations.h"

#include "stereo/viewing_model.h"

namespace molvex::cli {

double FarSeparation(const HideOptions& options, const ConstrainedPattern& pattern) {
    if (options.eyeSeparationMm && options.dpi) {
        return stereo::FarSeparationFor(*options.eyeSeparationMm, *options.dpi);
    }
    if (options.repeatWidth) return *options.repeatWidth;
    return pattern.dots ? kDefaultDotsRepeat : pattern.picture.indices.Width();
}

}  // namespace molvex::cli
