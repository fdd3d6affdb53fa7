#include "image/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/image_error.h"

namespace molvex::image {

// A file already empty is not truncated again: ext4 starts writing out a file
// truncated to nothing as soon as it is closed (some 6 ms for 16 MB), and the
// temporary files the writers fill start empty.
OutputFile::OutputFile(const std::string& path) : path_(path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct stat status {};
        const bool empty = ::fstat(fd, &status) == 0 && status.st_size == 0;
        if (empty || ::ftruncate(fd, 0) == 0) file_ = ::fdopen(fd, "wb");
        if (!file_) {
            const int error = errno;
            ::close(fd);
            errno = error;
        }
    }
    if (!file_) FailImage(path, std::string("cannot create: ") + std::strerror(errno));
}

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
}

bool OutputFile::TryWrite(const void* bytes, size_t count) {
    if (error_ != 0) return false;
    if (count == 0 || std::fwrite(bytes, 1, count, file_) == count) return true;
    error_ = errno != 0 ? errno : EIO;
    return false;
}

void OutputFile::Write(const void* bytes, size_t count) {
    if (!TryWrite(bytes, count)) Fail();
}

void OutputFile::Close() {
    if (error_ != 0) Fail();
    std::FILE* closing = file_;
    file_ = nullptr;
    errno = 0;
    // A disk that fills up under the stdio buffer fails only here, at the last flush.
    if (std::fflush(closing) != 0 || std::ferror(closing)) error_ = errno != 0 ? errno : EIO;
    if (std::fclose(closing) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    if (error_ != 0) Fail();
}

void OutputFile::Fail(const std::string& detail) const {
    const std::string reason =
        error_ != 0 || detail.empty() ? std::strerror(error_ ? error_ : EIO) : detail;
    FailImage(path_, "cannot write: " + reason);
}

}  // namespace molvex::image
