#pragma once
// Temporary files for outputs that must never be left half written: each is made
// beside its final name, written, then renamed over it (see OutputFile). An interrupt
// removes every one still registered, and the folders registered with them.

#include <signal.h>

#include <string>
#include <vector>

namespace molvex::image {

// Removes the registered files, then the registered (by then empty) folders, when
// the process is interrupted (SIGINT, SIGTERM, SIGHUP), then ends it as the signal
// would have. A signal ignored when the program started (nohup, a background job)
// stays ignored. SIGXFSZ is ignored, so that a write past the file-size limit fails
// with EFBIG as on a full disk instead of killing the program.
void InstallInterruptCleanup();

// Holds the interrupts back while alive, for the moment between making a file or
// folder and registering it for removal: one that comes then, on any thread, waits
// until it is registered, and so removed.
class HeldInterrupts {
  public:
    HeldInterrupts();
    ~HeldInterrupts();
    HeldInterrupts(const HeldInterrupts&) = delete;
    HeldInterrupts& operator=(const HeldInterrupts&) = delete;

  private:
    void Release();
    sigset_t previous_;
};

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
    // file gets here (not the private ones of a temporary file), registered for
    // removal on an interrupt. A prefix too long for a file name is cut short. A
    // failure throws ImageError as one to write reportName.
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
    // Throws ImageError naming reportName (by default finalPath) when it cannot.
    void CommitTo(const std::string& finalPath, const std::string& reportName = "");

  private:
    void Remove();
    std::string path_;
    int slot_ = -1;
};

// A folder for a run's outputs, made with the missing folders above it. The folders
// this run made are removed again (those still empty) when the owner goes without
// Keep(), as when the run fails early, and on an interrupt; folders that were there
// before are never touched. A failure throws ImageError naming path.
class MadeFolders {
  public:
    explicit MadeFolders(const std::string& path);
    ~MadeFolders();
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;

    // The run went well: the folders stay.
    void Keep();

  private:
    void Remove();
    std::vector<std::string> made_;  // outermost first
    std::vector<int> slots_;
};

}  // namespace molvex::image
