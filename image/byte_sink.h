#pragma once
// Where a writer's bytes go: a file, memory, or any callback. Bytes are gathered in a
// buffer and handed on in blocks, so that writers may write a few bytes at a time.
// A failure, at any write or at the last flush, becomes an ImageError
// "name: cannot write: reason" that names the sink as its user knows it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace molvex::image {

class ByteSink {
  public:
    // Takes count bytes on; returns 0, or the system's error number when they could
    // not all be written.
    using Consumer = std::function<int(const uint8_t* bytes, size_t count)>;

    ByteSink(std::string name, Consumer consume);
    ByteSink(ByteSink&&) = default;
    ByteSink& operator=(ByteSink&&) = default;

    const std::string& Name() const { return name_; }

    // For writes through a C library that cannot pass an exception on: false when
    // the bytes could not be written; the reason is kept for Fail().
    bool TryWrite(const void* bytes, size_t count);
    void Write(const void* bytes, size_t count);
    // Hands on what is buffered; throws when it, or an earlier write, failed.
    void Flush();

    // Throws "name: cannot write: " with the reason kept by a failed write, else with
    // detail (a library's own words).
    [[noreturn]] void Fail(const std::string& detail = "") const;

  private:
    bool HandOn();

    std::string name_;
    Consumer consume_;
    std::vector<uint8_t> buffer_;
    int error_ = 0;
};

// A sink that appends to bytes, which must outlive it.
ByteSink MemorySink(std::vector<uint8_t>& bytes, std::string name = "memory");

// A sink that writes to an open file descriptor (not closed by the sink), named name
// in its messages.
ByteSink DescriptorSink(int fd, std::string name);

}  // namespace molvex::image
