#include "image/temp_files.h"

#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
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
// Threads take free slots one at a time; the handler only reads them.
std::mutex slotLock;

// Whether files are being made and registered now, on any thread, and the signal
// that came meanwhile. The signal mask holds an interrupt back on the thread that
// makes a file, but the system hands a signal sent to the process to any thread
// that does not block it: one that comes in while any thread makes a file waits
// here, and the last to finish sends it again. Lock-free atomics are safe to use in
// a handler.
std::atomic<int> making{0};
std::atomic<int> cameMeanwhile{0};
static_assert(std::atomic<int>::is_always_lock_free);

void RemoveOnSignal(int signal) {
    // Set before making is read, and read by the maker after it changes making: one
    // of the two sees the other, so the signal is neither lost nor acted on while a
    // file is made.
    cameMeanwhile = signal;
    if (making > 0) return;
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i] == kFileSlot) ::unlink(slotPaths[i].data());
    }
    // A folder inside another empties it only once removed itself: passes go on while
    // one removes something.
    for (bool removed = true; removed;) {
        removed = false;
        for (int i = 0; i < kSlots; ++i) {
            if (slotUsed[i] != kFolderSlot || ::rmdir(slotPaths[i].data()) != 0) continue;
            slotUsed[i] = kFree;
            removed = true;
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Tests name a signal here to have it sent in the gap between creating a temporary
// file and registering it, which no timing could hit reliably.
constexpr const char* kSignalAtCreationVariable = "MOLVEX_TEST_SIGNAL_AT_TEMP_FILE";

// Raised on a thread of its own that does not hold it back, as a signal sent to the
// process may come on any thread: the worst case, since this thread holds it back.
void SignalIfTestAsks() {
    const char* number = std::getenv(kSignalAtCreationVariable);
    if (!number) return;
    const int signal = std::atoi(number);
    std::thread([signal] {
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        std::raise(signal);
    }).join();
}

// "." + name + "." + six random letters must fit a file name of NAME_MAX bytes.
std::string FittingPrefix(const std::string& prefix) {
    constexpr size_t kRandomLetters = 6;
    return prefix.substr(0, std::min(prefix.size(), size_t{NAME_MAX} - kRandomLetters));
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void InstallInterruptCleanup() {
    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveOnSignal;
    sigemptyset(&cleanup.sa_mask);
    for (int signal : kInterrupts) sigaddset(&cleanup.sa_mask, signal);
    for (int signal : kInterrupts) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &cleanup, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

HeldInterrupts::HeldInterrupts() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kInterrupts) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    ++making;
    // A handler already at work on another thread removes only what is registered:
    // this thread makes nothing more, and waits for the end it brings.
    if (cameMeanwhile != 0) {
        Release();
        for (;;) ::pause();
    }
}

HeldInterrupts::~HeldInterrupts() {
    Release();
}

void HeldInterrupts::Release() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    if (--making == 0 && cameMeanwhile != 0) ::kill(::getpid(), cameMeanwhile);
}

int RemoveOnInterrupt(const std::string& path, RemovalKind kind) {
    if (path.size() >= kSlotPathBytes) return -1;
    const std::lock_guard<std::mutex> hold(slotLock);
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
        (std::filesystem::path(folder.empty() ? "." : folder) / (FittingPrefix(prefix) + "XXXXXX"))
            .string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const mode_t mode = NewFileMode();
    TempFile file;
    const HeldInterrupts held;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) FailImage(reportName, std::string("cannot write: ") + std::strerror(errno));
    SignalIfTestAsks();
    file.path_ = name.data();
    file.slot_ = RemoveOnInterrupt(file.path_);
    ::fchmod(fd, mode);
    ::close(fd);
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

void TempFile::CommitTo(const std::string& finalPath, const std::string& reportName) {
    if (std::rename(path_.c_str(), finalPath.c_str()) != 0) {
        FailImage(reportName.empty() ? finalPath : reportName,
                  std::string("cannot write: ") + std::strerror(errno));
    }
    KeepOnInterrupt(slot_);
    path_.clear();
    slot_ = -1;
}

MadeFolders::MadeFolders(const std::string& path) {
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (std::filesystem::path at(path); !at.empty() && !std::filesystem::exists(at, error);
         at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        const HeldInterrupts held;
        if (::mkdir(folder->c_str(), 0777) == 0) {
            made_.push_back(folder->string());
            slots_.push_back(RemoveOnInterrupt(made_.back(), RemovalKind::kFolder));
        } else if (errno != EEXIST) {
            const int reason = errno;
            Remove();
            FailImage(path, std::string("cannot make the folder: ") + std::strerror(reason));
        }
    }
    if (!std::filesystem::is_directory(path, error)) {
        Remove();
        FailImage(path, std::string("cannot make the folder: ") + std::strerror(ENOTDIR));
    }
}

MadeFolders::~MadeFolders() {
    Remove();
}

void MadeFolders::Keep() {
    for (int slot : slots_) KeepOnInterrupt(slot);
    made_.clear();
    slots_.clear();
}

void MadeFolders::Remove() {
    for (size_t i = made_.size(); i-- > 0;) {
        ::rmdir(made_[i].c_str());
        KeepOnInterrupt(slots_[i]);
    }
    made_.clear();
    slots_.clear();
}

}  // namespace molvex::image
