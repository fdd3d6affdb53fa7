#include "tools/molvex_hide/scratch_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "tools/molvex_hide/job_failure.h"

namespace molvex::cli {

namespace {

// Paths the interrupt handler removes. A handler may not allocate, so they live in
// fixed slots; a slot is filled before it is marked used.
constexpr int kSlots = 32;
constexpr size_t kSlotPathBytes = 4096;
std::array<std::array<char, kSlotPathBytes>, kSlots> slotPaths;
std::array<volatile sig_atomic_t, kSlots> slotUsed{};
// The private folder, removed after the files in it.
std::array<char, kSlotPathBytes> scratchPath{};
volatile sig_atomic_t scratchMade = 0;

int Register(const std::string& path) {
    if (path.size() >= kSlotPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i]) continue;
        std::memcpy(slotPaths[i].data(), path.c_str(), path.size() + 1);
        slotUsed[i] = 1;
        return i;
    }
    return -1;
}

void Unregister(int slot) {
    if (slot >= 0) slotUsed[slot] = 0;
}

extern "C" void RemoveOnSignal(int signal) {
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i]) ::unlink(slotPaths[i].data());
    }
    if (scratchMade) ::rmdir(scratchPath.data());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

struct ScratchFolderOwner {
    std::string path;
    std::vector<std::string> links;
    ~ScratchFolderOwner() {
        if (path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        scratchMade = 0;
    }
};

ScratchFolderOwner& Scratch() {
    static ScratchFolderOwner owner;
    return owner;
}

}  // namespace

void InstallInterruptCleanup() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemoveOnSignal);
}

TempFile TempFile::In(const std::string& folder, const std::string& prefix,
                      const std::string& reportName) {
    std::string pattern =
        (std::filesystem::path(folder.empty() ? "." : folder) / (prefix + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        Refuse(reportName + ": cannot write: " + std::strerror(errno));
    }
    ::fchmod(fd, NewFileMode());
    ::close(fd);
    TempFile file;
    file.path_ = name.data();
    file.slot_ = Register(file.path_);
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
    Unregister(slot_);
    path_.clear();
    slot_ = -1;
}

void TempFile::CommitTo(const std::string& finalPath) {
    if (std::rename(path_.c_str(), finalPath.c_str()) != 0) {
        Refuse(finalPath + ": cannot write: " + std::strerror(errno));
    }
    Unregister(slot_);
    path_.clear();
    slot_ = -1;
}

const std::string& ScratchFolder() {
    ScratchFolderOwner& owner = Scratch();
    if (owner.path.empty()) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::string pattern =
            ((error ? std::filesystem::path("/tmp") : base) / "molvex-hide-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()) || std::strlen(name.data()) >= kSlotPathBytes) {
            Refuse(pattern.substr(0, pattern.size() - 6) +
                   ": cannot make a temporary folder: " + std::strerror(errno));
        }
        owner.path = name.data();
        std::memcpy(scratchPath.data(), owner.path.c_str(), owner.path.size() + 1);
        scratchMade = 1;
    }
    return owner.path;
}

TempFile ScratchFile(const std::string& prefix) {
    return TempFile::In(ScratchFolder(), prefix, ScratchFolder() + "/" + prefix);
}

std::string FileLayerName(const std::string& path) {
    const bool drive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    if (path.find('\\') == std::string::npos && !drive && !IsNullDeviceName(path)) return path;

    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(path, error);
    ScratchFolderOwner& owner = Scratch();
    const std::string link =
        (std::filesystem::path(ScratchFolder()) / ("link" + std::to_string(owner.links.size())))
            .string();
    std::filesystem::create_symlink(error ? std::filesystem::path(path) : target, link, error);
    if (error) Refuse(path + ": cannot open: " + error.message());
    owner.links.push_back(link);
    Register(link);
    return link;
}

}  // namespace molvex::cli
