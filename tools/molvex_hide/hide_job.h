#pragma once
// One hide from files to output file, through the engine the H command uses: the
// settings the options name, an off-screen surface of the chosen mode's size, the
// rows, the caption, the palette choice and the output layout.

#include <cstdint>
#include <string>

#include "stereo/counted_depth_rows.h"
#include "tools/molvex_hide/batch_services.h"
#include "tools/molvex_hide/cli_options.h"
#include "tools/molvex_hide/image_sources.h"

namespace molvex::cli {

// Makes output from the two inputs; refuses with Failure. rowsMade, when set, is
// told of the rows as the engine makes them.
void MakeHiddenFile(const HideOptions& options, uint32_t seed, const PreparedInput& depth,
                    const PreparedInput& pattern, const std::string& output,
                    BatchServices& services, const stereo::RowsTaken& rowsMade = {});

}  // namespace molvex::cli
