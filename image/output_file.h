#pragma once
// An output file as the tools write one, safe to aim anywhere:
//  - "-" is standard output, written as it stands;
//  - an existing file that is not a regular one (a device, a FIFO, a terminal) is
//    written in place;
//  - a symlink is followed, and the file it names is the one replaced;
//  - anything else is written under a temporary name beside it and renamed over it
//    once whole, so that a failure or an interrupt leaves the old file as it was and
//    nothing beside it. A file replaced keeps its mode and, for root, its owner.
// Every failure becomes an ImageError naming the output as it was given.

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "image/byte_sink.h"
#include "image/temp_files.h"

namespace molvex::image {

// The name that means standard output.
inline constexpr const char* kStandardOutput = "-";

class OutputFile {
  public:
    explicit OutputFile(const std::string& path);
    // Without Commit(), a temporary file is removed and the old file stays.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& Path() const { return path_; }
    ByteSink& Sink() { return sink_; }
    // Whether the bytes go straight to the output (standard output, a device, ...).
    bool InPlace() const { return temporary_.Empty(); }
    // The temporary file, for a writer that can only write a file by name; empty when
    // the output is written in place.
    const std::string& TemporaryPath() const { return temporary_.Path(); }

    // Writes count bytes at offset of the temporary file, beside the sink (whose
    // bytes go at its own position): for a writer that places parts of the file in any
    // order. Not for an output written in place (std::logic_error); throws ImageError
    // naming the output when the bytes cannot be written. Safe on any thread, for
    // parts apart.
    void WriteAt(const void* bytes, size_t count, int64_t offset);

    // Flushes what was written and puts the file in place; throws ImageError naming
    // the output when it cannot.
    void Commit();

  private:
    void OpenInPlace(const std::string& target);
    void OpenTemporary(const std::string& target, const std::optional<struct stat>& replaced);

    std::string path_;
    std::string target_;
    TempFile temporary_;
    int fd_ = -1;
    bool ownsFd_ = false;
    ByteSink sink_;
};

// Writes path whole or not at all, as OutputFile does: write is handed its sink, and
// the file is put in place when write returns. An exception from write goes on, and
// leaves the old file as it was.
void WriteOutput(const std::string& path, const std::function<void(ByteSink& sink)>& write);

// Whether two names are one file (the same device and inode), as a second path or a
// link to it is; false when either does not exist. "-" is no file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace molvex::image
