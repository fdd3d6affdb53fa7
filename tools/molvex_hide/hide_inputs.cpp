/*
 * Checks a hide's file names before any drawing is done. Neither check returns a result: a bad
 * name leaves through a Failure.
 */
#include "tools/molvex_hide/hide_inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/failure.h"
#include "tools/common/output_clash.h"

namespace molvex::cli {

void RefuseOutputOverHideInputs(const HideOptions& options, const std::string& depth,
                                const std::string& pattern, const std::string& output) {
    const bool map = options.palette == PaletteChoice::kColourMap;
    // The colour map counts as an input only when the palette choice is the map; otherwise an
    // empty name takes its place.
    RefuseOutputOverInput(output, {{depth, "depth image"},
                                   {pattern, "pattern"},
                                   {map ? options.colourMapFile : "", "colour map"}});
}

void RefuseMissingColourMap(const HideOptions& options) {
    if (options.palette != PaletteChoice::kColourMap) return;
    std::FILE* file = std::fopen(options.colourMapFile.c_str(), "rb");
    if (!file) Fail(options.colourMapFile + ": cannot open: " + std::strerror(errno));
    std::fclose(file);
}

}  // namespace molvex::cli
