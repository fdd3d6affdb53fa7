#pragma once
// The private folder of one run under the system's temporary folder, for links to
// files whose names the program's file layer would read in its DOS manner; an
// interrupt removes it, and the run removes it at exit. Its failures are refused as
// the hide's own (Failure).

#include <string>

#include "image/temp_files.h"

namespace molvex::cli {

using image::InstallInterruptCleanup;
using image::TempFile;

// The run's private folder under the system's temporary folder, made on first use
// and removed at exit.
const std::string& ScratchFolder();
// A temporary file beside an output, refused as the hide's own failure.
TempFile TempFileBeside(const std::string& folder, const std::string& prefix,
                        const std::string& reportName);

// A name for path that the program's file layer opens as this very file: the path
// itself, or, where the layer would read it in its DOS manner (a backslash, a drive
// letter, the device name NUL), a link to it in the private folder.
std::string FileLayerName(const std::string& path);

}  // namespace molvex::cli
