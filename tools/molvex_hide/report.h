#pragma once
// --report: what a picture just made offers the eyes, on stderr, a line each: its
// separations, depth levels, the share hidden from one eye and the share that
// decodes back to its own separation, with a plain warning for each way it may fail
// to be seen.

#include <functional>
#include <string>

#include "stereo/hide_stereogram.h"
#include "tools/molvex_hide/cli_options.h"
#include "tools/molvex_hide/image_sources.h"

namespace molvex::cli {

// From what the hide kept (made with keep): the picture's colours and the depths it
// drew, taken. measured is called once the figures are known, before the first line
// is printed (to wipe a progress line); the same for the classic report below.
void ReportConstrained(const HideOptions& options, stereo::HiddenStereogram& picture,
                       const std::string& output, const std::function<void()>& measured);

// The classic picture is read back from output; its depths from the bitmap the
// engine read.
void ReportClassic(const HideOptions& options, const PreparedInput& depth,
                   const std::string& output, const std::function<void()>& measured);

// A classic hide whose depths shift pixels as far as the repeat width or further
// draws no picture anyone can see: the warning, given whether or not a report is
// asked for; or empty.
std::string ClassicShiftWarning(const HideOptions& options, const PreparedInput& depth,
                                const std::string& output);

}  // namespace molvex::cli
