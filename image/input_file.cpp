#include "image/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/image_error.h"

namespace molvex::image {

int OpenInputFile(const std::string& path) {
    // O_NONBLOCK keeps open() of a FIFO without a writer from waiting for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        struct stat status {};
        // Opening a folder read-only succeeds on Linux, but be plain where it fails.
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            FailImage(path, "cannot open: it is a folder");
        }
        FailImage(path, std::string("cannot open: ") + std::strerror(errno));
    }
    struct stat status {};
    const char* refusal = nullptr;
    if (::fstat(fd, &status) != 0) {
        refusal = "cannot open: its kind cannot be told";
    } else if (S_ISDIR(status.st_mode)) {
        refusal = "cannot open: it is a folder";
    } else if (!S_ISREG(status.st_mode)) {
        refusal = "cannot open: it is not a regular file (a FIFO, device or socket)";
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            refusal = "cannot open: it cannot be read from";
        }
    }
    if (refusal) {
        ::close(fd);
        FailImage(path, refusal);
    }
    return fd;
}

}  // namespace molvex::image
