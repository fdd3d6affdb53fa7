#include "image/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "image/image_error.h"

namespace molvex::image {

namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it gives up.
constexpr int kMostLinks = 40;

// The file a chain of symlinks ends at (which may not exist yet); a loop is left as
// it is, for opening it to report.
fs::path FollowLinks(fs::path path) {
    for (int hop = 0; hop < kMostLinks; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(path, error)) return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

[[noreturn]] void FailWrite(const std::string& path, int error) {
    FailImage(path, std::string("cannot write: ") + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), sink_(path, {}) {
    if (path == kStandardOutput) {
        fd_ = STDOUT_FILENO;
    } else {
        target_ = FollowLinks(path).string();
        struct stat status {};
        if (::stat(target_.c_str(), &status) == 0) {
            if (S_ISREG(status.st_mode)) {
                OpenTemporary(target_, status);
            } else {
                OpenInPlace(target_);
            }
        } else if (errno == ENOENT) {
            OpenTemporary(target_, std::nullopt);
        } else {
            FailWrite(path_, errno);
        }
    }
    sink_ = DescriptorSink(fd_, path_);
}

OutputFile::~OutputFile() {
    if (ownsFd_) ::close(fd_);
}

void OutputFile::OpenInPlace(const std::string& target) {
    fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) FailWrite(path_, errno);
    ownsFd_ = true;
}

void OutputFile::OpenTemporary(const std::string& target,
                               const std::optional<struct stat>& replaced) {
    const fs::path final(target);
    // Built up piece by piece: "." + name + "." draws a false -Wrestrict from GCC 12.
    std::string prefix = ".";
    prefix += final.filename().string();
    prefix += '.';
    temporary_ = TempFile::In(final.parent_path().string(), prefix, path_);
    fd_ = ::open(temporary_.Path().c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) FailWrite(path_, errno);
    ownsFd_ = true;
    if (replaced) {
        // The owner first: changing it clears the set-user-ID bits a mode may hold.
        if (::geteuid() == 0) (void)!::fchown(fd_, replaced->st_uid, replaced->st_gid);
        ::fchmod(fd_, replaced->st_mode & 07777);
    }
}

void OutputFile::WriteAt(const void* bytes, size_t count, int64_t offset) {
    if (InPlace() || !ownsFd_) throw std::logic_error("only a temporary file is written in parts");
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t wrote = ::pwrite(fd_, from, count, static_cast<off_t>(offset));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) FailWrite(path_, wrote < 0 ? errno : EIO);
        from += wrote;
        count -= static_cast<size_t>(wrote);
        offset += wrote;
    }
}

void OutputFile::Commit() {
    sink_.Flush();
    if (ownsFd_) {
        ownsFd_ = false;
        // A file system that writes out late (NFS) reports a failed write at close.
        if (::close(fd_) != 0) FailWrite(path_, errno);
    }
    if (!temporary_.Empty()) temporary_.CommitTo(target_, path_);
}

void WriteOutput(const std::string& path, const std::function<void(ByteSink& sink)>& write) {
    OutputFile file(path);
    write(file.Sink());
    file.Commit();
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a == kStandardOutput || b == kStandardOutput) return false;
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace molvex::image
