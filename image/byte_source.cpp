/*
 * Reads bytes from any offset of a regular file or of a vector through one interface. The file_
 * pointer chooses between the two; size_ is fixed at construction, and Read and Seek keep
 * position_ within it.
 */
#include "image/byte_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image/image_error.h"
#include "image/input_file.h"

namespace molvex::image {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 18;

}  // namespace

ByteSource::ByteSource(const std::string& path) : ByteSource(OpenInputFile(path), path) {}

// Takes over fd: it is closed on each failure here, and by fclose once fdopen has succeeded.
ByteSource::ByteSource(int fd, std::string name) : name_(std::move(name)) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        FailImage(name_, "cannot open: it is not a file that can be read from any point");
    }
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        // Saved first, as close may change errno.
        const int error = errno;
        ::close(fd);
        FailImage(name_, std::string("cannot open: ") + std::strerror(error));
    }
    size_ = status.st_size;
    // Readers ask for a few kilobytes at a time; stdio's own buffer of 4 KB would make
    // each a system call, which costs a large picture more than its decoding.
    buffer_.resize(kBufferBytes);
    // Must come before the first read. The stream uses buffer_ until fclose, which the destructor
    // calls before the members go.
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

ByteSource::ByteSource(std::vector<uint8_t> bytes, std::string name)
    : name_(std::move(name)),
      bytes_(std::move(bytes)),
      size_(static_cast<int64_t>(bytes_.size())) {}

ByteSource::~ByteSource() {
    if (file_) std::fclose(file_);
}

size_t ByteSource::Read(uint8_t* into, size_t count) {
    // With 10 bytes left, a request for 20 returns 10; at the end it returns 0.
    const auto left = static_cast<size_t>(size_ - position_);
    count = std::min(count, left);
    if (file_) {
        count = std::fread(into, 1, count, file_);
    } else if (count > 0) {
        std::copy_n(bytes_.data() + position_, count, into);
    }
    position_ += static_cast<int64_t>(count);
    return count;
}

bool ByteSource::Seek(int64_t offset) {
    // The end itself is allowed; a failed seek leaves position_ as it was.
    if (offset < 0 || offset > size_) return false;
    if (file_ && std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    position_ = offset;
    return true;
}

}  // namespace molvex::image
