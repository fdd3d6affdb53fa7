#pragma once
// Temporary files: the private folder of one run (links to files whose names the
// program's file layer would read in its DOS manner), and the file an output is
// written into beside its final name and then renamed to it, so that no output is
// ever left half written. An interrupt removes them all.

#include <string>
#include <utility>

#include "image/temp_files.h"

namespace molvex::cli {

using image::InstallInterruptCleanup;

// The toolkit's temporary file, its failures refused as the hide's own (JobFailure)
// with the same words.
class TempFile : public image::TempFile {
  public:
    TempFile() = default;
    static TempFile In(const std::string& folder, const std::string& prefix,
                       const std::string& reportName);
    void CommitTo(const std::string& finalPath);

  private:
    explicit TempFile(image::TempFile file) : image::TempFile(std::move(file)) {}
};

// The run's private folder under the system's temporary folder, made on first use
// and removed at exit.
const std::string& ScratchFolder();
// A temporary file in the private folder.
TempFile ScratchFile(const std::string& prefix);

// A name for path that the program's file layer opens as this very file: the path
// itself, or, where the layer would read it in its DOS manner (a backslash, a drive
// letter, the device name NUL), a link to it in the private folder.
std::string FileLayerName(const std::string& path);

}  // namespace molvex::cli
