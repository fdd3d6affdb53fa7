#pragma once
// The bytes of a picture file, from disk or from memory, read in order or from any
// offset. Reads that run past the end say so instead of failing, so each format
// can word its own message.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace molvex::image {

class ByteSource {
  public:
    // Opens path as OpenInputFile does; throws ImageError naming it when it cannot
    // be opened or is not a regular file.
    explicit ByteSource(const std::string& path);
    // Takes over fd, a regular file open for reading (as OpenInputFile gives), and
    // reads it from its start; name is used in messages.
    ByteSource(int fd, std::string name);
    ByteSource(std::vector<uint8_t> bytes, std::string name);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    const std::string& Name() const { return name_; }
    int64_t Size() const { return size_; }
    int64_t Position() const { return position_; }

    // Reads up to count bytes at the current position; returns how many it read.
    size_t Read(uint8_t* into, size_t count);
    // True when all count bytes were there.
    bool ReadExact(uint8_t* into, size_t count) { return Read(into, count) == count; }
    // Moves to offset (0..Size()); false when it lies outside the file.
    bool Seek(int64_t offset);

  private:
    std::string name_;
    std::vector<char> buffer_;  // the file's, larger than stdio's own
    std::FILE* file_ = nullptr;
    std::vector<uint8_t> bytes_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

}  // namespace molvex::image
