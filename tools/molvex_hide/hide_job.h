#pragma once
// One hide from files to output file, through the engine the H command uses: the
// settings the options name, an off-screen surface of the chosen mode's size, the
// rows, the caption, the palette choice and the output layout.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/molvex_hide/batch_services.h"
#include "tools/molvex_hide/cli_options.h"
#include "tools/molvex_hide/image_sources.h"

namespace molvex::cli {

// The mode menu's default for a picture when a window shows the surface.
int DefaultModeFor(int32_t width, int32_t height);

// Makes output from the two inputs; refuses with JobFailure.
void MakeHiddenFile(const HideOptions& options, uint32_t seed, const PreparedInput& depth,
                    const PreparedInput& pattern, const std::string& output,
                    BatchServices& services);

// Runs work, turning an end of the program inside it (a failed file operation of the
// engine, reported on its console) into a JobFailure whose message names the files
// as the user knows them: names pairs each file-layer name with that name.
void RunReportingEnds(BatchServices& services,
                      const std::vector<std::pair<std::string, std::string>>& names,
                      const std::function<void()>& work);

}  // namespace molvex::cli
