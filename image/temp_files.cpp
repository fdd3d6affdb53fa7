#include "image/temp_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "image/image_error.h"

namespace molvex::image {

namespace {

// Paths the interrupt handler removes. A handler may not allocate, so they live in
// fixed slots; a slot is filled before it is marked used.
constexpr int kSlots = 32;
constexpr size_t kSlotPathBytes = 4096;
constexpr sig_atomic_t kFree = 0;
constexpr sig_atomic_t kFileSlot = 1;
constexpr sig_atomic_t kFolderSlot = 2;
std::array<std::array<char, kSlotPathBytes>, kSlots> slotPaths;
std::array<volatile sig_atomic_t, kSlots> slotUsed{};

void RemoveOnSignal(int signal) {
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i] == kFileSlot) ::unlink(slotPaths[i].data());
    }
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i] == kFolderSlot) ::rmdir(slotPaths[i].data());
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void InstallInterruptCleanup() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemoveOnSignal);
}

int RemoveOnInterrupt(const std::string& path, RemovalKind kind) {
    if (path.size() >= kSlotPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i] != kFree) continue;
        std::memcpy(slotPaths[i].data(), path.c_str(), path.size() + 1);
        slotUsed[i] = kind == RemovalKind::kFolder ? kFolderSlot : kFileSlot;
        return i;
    }
    return -1;
}

void KeepOnInterrupt(int slot) {
    if (slot >= 0 && slot < kSlots) slotUsed[slot] = kFree;
}

TempFile TempFile::In(const std::string& folder, const std::string& prefix,
                      const std::string& reportName) {
    std::string pattern =
        (std::filesystem::path(folder.empty() ? "." : folder) / (prefix + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) FailImage(reportName, std::string("cannot write: ") + std::strerror(errno));
    ::fchmod(fd, NewFileMode());
    ::close(fd);
    TempFile file;
    file.path_ = name.data();
    file.slot_ = RemoveOnInterrupt(file.path_);
    return file;
}

TempFile::~TempFile() {
    Remove();
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)), slot_(other.slot_) {
    other.path_.clear();
    other.slot_ = -1;
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        slot_ = other.slot_;
        other.path_.clear();
        other.slot_ = -1;
    }
    return *this;
}

void TempFile::Remove() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    KeepOnInterrupt(slot_);
    path_.clear();
    slot_ = -1;
}

void TempFile::CommitTo(const std::string& finalPath) {
    if (std::rename(path_.c_str(), finalPath.c_str()) != 0) {
        FailImage(finalPath, std::string("cannot write: ") + std::strerror(errno));
    }
    KeepOnInterrupt(slot_);
    path_.clear();
    slot_ = -1;
}

void WriteAtomically(const std::string& path,
                     const std::function<void(const std::string& temporaryPath)>& write) {
    const std::filesystem::path target(path);
    std::string prefix = target.filename().string();
    prefix.insert(prefix.begin(), '.');
    prefix.push_back('.');
    TempFile temporary = TempFile::In(target.parent_path().string(), prefix, path);
    try {
        write(temporary.Path());
    } catch (const ImageError& error) {
        // The user knows the file by the name asked for, not by the temporary one.
        const std::string message = error.what();
        const std::string named = temporary.Path() + ": ";
        if (!message.starts_with(named)) throw;
        FailImage(path, message.substr(named.size()));
    }
    temporary.CommitTo(path);
}

}  // namespace molvex::image
