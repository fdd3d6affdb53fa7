/*
 * Gathers written bytes in a buffer and passes them in order to a consumer, such as one that
 * appends to a vector or writes to a descriptor. The first error number is kept in error_ and
 * stops later hand-ons; TryWrite reports it as false, while Write and Flush throw. Bytes still
 * buffered go nowhere until more writes or a Flush push them on, so a writer must end with Flush.
 */
#include "image/byte_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/image_error.h"

namespace molvex::image {

namespace {

// Large enough that a system call's cost vanishes beside the bytes it moves, small
// enough to stay in cache.
constexpr size_t kBufferBytes = size_t{256} << 10;

}  // namespace

ByteSink::ByteSink(std::string name, Consumer consume)
    : name_(std::move(name)), consume_(std::move(consume)) {
    buffer_.reserve(kBufferBytes);
}

bool ByteSink::HandOn() {
    if (error_ == 0 && !buffer_.empty()) error_ = consume_(buffer_.data(), buffer_.size());
    buffer_.clear();
    return error_ == 0;
}

bool ByteSink::TryWrite(const void* bytes, size_t count) {
    if (error_ != 0) return false;
    const auto* from = static_cast<const uint8_t*>(bytes);
    // What is buffered goes first, so that a large block passed on directly cannot overtake it.
    if (buffer_.size() + count > kBufferBytes && !HandOn()) return false;
    // A block larger than the buffer goes on as it is, uncopied.
    if (count >= kBufferBytes) {
        error_ = consume_(from, count);
        return error_ == 0;
    }
    buffer_.insert(buffer_.end(), from, from + count);
    return true;
}

void ByteSink::Write(const void* bytes, size_t count) {
    if (!TryWrite(bytes, count)) Fail();
}

void ByteSink::Flush() {
    if (!HandOn()) Fail();
}

void ByteSink::Fail(const std::string& detail) const {
    // A kept error number outweighs detail; with neither, the reason is the text of EIO.
    const std::string reason =
        error_ != 0 || detail.empty() ? std::strerror(error_ ? error_ : EIO) : detail;
    FailImage(name_, "cannot write: " + reason);
}

ByteSink MemorySink(std::vector<uint8_t>& bytes, std::string name) {
    return ByteSink(std::move(name), [&bytes](const uint8_t* from, size_t count) {
        bytes.insert(bytes.end(), from, from + count);
        return 0;
    });
}

ByteSink DescriptorSink(int fd, std::string name) {
    return ByteSink(std::move(name), [fd](const uint8_t* from, size_t count) {
        while (count > 0) {
            const ssize_t wrote = ::write(fd, from, count);
            if (wrote < 0 && errno == EINTR) continue;
            // Nothing written without an error counts as EIO, as trying again could loop for ever.
            if (wrote <= 0) return wrote < 0 ? errno : EIO;
            from += wrote;
            count -= static_cast<size_t>(wrote);
        }
        return 0;
    });
}

}  // namespace molvex::image
