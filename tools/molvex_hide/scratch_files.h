#pragma once
// Temporary files: the private folder of one run (converted inputs, links), and the
// file an output is written into beside its final name and then renamed to it, so
// that no output is ever left half written. An interrupt removes them all.

#include <string>

namespace molvex::cli {

// Removes the registered temporary files when the process is interrupted
// (SIGINT, SIGTERM, SIGHUP), then ends it as the signal would have.
void InstallInterruptCleanup();

// A file created under a unique name, removed when its owner goes unless it has
// been committed to its final name.
class TempFile {
  public:
    TempFile() = default;
    // Creates a new empty file "<folder>/<prefix>XXXXXX" with the permissions a new
    // file gets here (not the private ones of a temporary file). A failure is
    // reported as one to write reportName.
    static TempFile In(const std::string& folder, const std::string& prefix,
                       const std::string& reportName);
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }
    bool Empty() const { return path_.empty(); }
    // Renames the file to finalPath (replacing it); it is then no longer removed.
    void CommitTo(const std::string& finalPath);

  private:
    void Remove();
    std::string path_;
    int slot_ = -1;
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
