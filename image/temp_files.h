#pragma once
// Temporary files for outputs that must never be left half written: each is made
// beside its final name, written, then renamed over it. An interrupt removes every
// one still registered, and the folders registered with them.

#include <functional>
#include <string>

namespace molvex::image {

// Removes the registered files, then the registered (by then empty) folders, when
// the process is interrupted (SIGINT, SIGTERM, SIGHUP), then ends it as the signal
// would have.
void InstallInterruptCleanup();

enum class RemovalKind { kFile, kFolder };
// Registers path for removal on an interrupt; returns its slot, or -1 when there is
// no room (the path is then only removed by its owner).
int RemoveOnInterrupt(const std::string& path, RemovalKind kind = RemovalKind::kFile);
// Lets go of a slot RemoveOnInterrupt gave (-1 is ignored).
void KeepOnInterrupt(int slot);

// A file created under a unique name, removed when its owner goes unless it has
// been committed to its final name.
class TempFile {
  public:
    TempFile() = default;
    // Creates a new empty file "<folder>/<prefix>XXXXXX" with the permissions a new
    // file gets here (not the private ones of a temporary file). A failure throws
    // ImageError as one to write reportName.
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
    // Throws ImageError naming finalPath when it cannot.
    void CommitTo(const std::string& finalPath);

  private:
    void Remove();
    std::string path_;
    int slot_ = -1;
};

// Writes path whole or not at all: write is handed the name of a new temporary file
// beside path (".<name>.XXXXXX") to write in full; it then replaces path. When write
// throws, or the rename fails, the temporary file is removed, path is left as it
// was, and the exception goes on (an ImageError about the temporary file then names
// path instead).
void WriteAtomically(const std::string& path,
                     const std::function<void(const std::string& temporaryPath)>& write);

}  // namespace molvex::image
