#pragma once
// A file being written by one of the picture writers. Every failure, from creating
// it to the last buffered byte reaching the disk at close, becomes an ImageError
// "path: cannot create: reason" or "path: cannot write: reason".

#include <cstddef>
#include <cstdio>
#include <string>

namespace molvex::image {

class OutputFile {
  public:
    explicit OutputFile(const std::string& path);
    // Closes a file that was not closed by Close(), as after a failure.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& Path() const { return path_; }

    // For writes through a C library that cannot pass an exception on: false when
    // the bytes could not be written; the system's reason is kept for Fail().
    bool TryWrite(const void* bytes, size_t count);
    void Write(const void* bytes, size_t count);
    // Flushes and closes; a disk that filled up under the buffer is reported here.
    void Close();

    // Throws "path: cannot write: " with the reason kept by a failed write, else with
    // detail (a library's own words).
    [[noreturn]] void Fail(const std::string& detail = "") const;

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
    int error_ = 0;
};

}  // namespace molvex::image
