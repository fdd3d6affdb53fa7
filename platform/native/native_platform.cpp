#include "platform/native/native_platform.h"

#include <SDL.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <exception>
#include <limits>
#include <thread>

#include "platform/console.h"
#include "platform/graph.h"

namespace molvex {

namespace {

constexpr int kWaitSliceMs = 10;  // how long a wait sleeps before it looks again

volatile bool breakPending = false;
volatile sig_atomic_t breakSignals = 0;
std::terminate_handler previousTerminate = nullptr;

uint64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// SIGINT, SIGTERM, SIGHUP: Control-Break at the next key read or console write. A
// second one means the program is not getting there; it ends at once.
void OnBreakSignal(int) {
    if (breakSignals > 0) {
        RestoreTerminal();
        WriteTerminalEmergency(StdoutIsTerminal() ? "^C\r\n" : "^C\n");
        _exit(255);
    }
    breakSignals = 1;
    breakPending = true;
}

// A crash still leaves a usable terminal.
void OnFatalSignal(int signal) {
    RestoreTerminal();
    WriteTerminalEmergency(StdoutIsTerminal() ? "\r\n" : "");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A stop hands the terminal back to the shell; the program takes it again on resume.
void OnStopSignal(int) {
    RestoreTerminal();
    WriteTerminalEmergency("");
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    // Running again.
    struct sigaction again {};
    again.sa_handler = OnStopSignal;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    ReclaimTerminal();
}

void OnResizeSignal(int) {
    NoteTerminalResized();
}

void OnTerminate() {
    RestoreTerminal();
    WriteTerminalEmergency(StdoutIsTerminal() ? "\r\n" : "");
    if (previousTerminate) previousTerminate();
    std::abort();
}

void Handle(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (int breakSignal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, breakSignal);
    sigaction(signal, &action, nullptr);
}

void InstallSignalHandlers() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) Handle(signal, OnBreakSignal);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        Handle(signal, OnFatalSignal, SA_RESETHAND);
    }
    Handle(SIGTSTP, OnStopSignal);
    // Not restarted, so that a wait for a key wakes up and repaints.
    Handle(SIGWINCH, OnResizeSignal);
    Handle(SIGPIPE, SIG_IGN);  // a closed stdout only loses the output
    previousTerminate = std::set_terminate(OnTerminate);
}

}  // namespace

// SDL would otherwise turn SIGINT and SIGTERM into a quit event of its own.
NativePlatform::EarlySetup::EarlySetup() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallSignalHandlers();
    EnterRawTerminal();
}

NativePlatform::NativePlatform() : start_(SteadyMilliseconds()) {
    presenter_.SetHold([this] { HoldWhilePaused(); });
    Services services;
    services.surface = &window_;
    services.console = &presenter_;
    services.keys = this;
    services.clock = this;
    services.tone = &window_;
    services.disk = this;
    services.breakPending = &breakPending;
    InstallServices(services);
}

NativePlatform::~NativePlatform() {
    Finish();
    InstallServices(Services{});
}

void NativePlatform::Finish() {
    if (finished_) return;
    finished_ = true;
    window_.SoundOff();
    presenter_.Finish();
    RestoreTerminal();
}

bool NativePlatform::WindowOpen() const {
    return GraphicsActive() && window_.HasWindow();
}

// Keys typed while the terminal is too narrow to show the console wait until it is
// wide again, unless a window is there to look at; Control-Break never waits.
bool NativePlatform::KeysHeld() const {
    return presenter_.TooNarrow() && !WindowOpen() && !keys_.empty() &&
           keys_.front() != kControlBreakKey;
}

void NativePlatform::PumpEvents() {
    bool breakRequested = false;
    window_.PollEvents(keys_, breakRequested);
    if (breakRequested) breakPending = true;
}

void NativePlatform::HoldWhilePaused() {
    if (!WindowOpen()) return;
    for (;;) {
        PumpEvents();
        if (!window_.Paused() || breakPending) return;
        if (GraphicsActive()) PumpGraphics();
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
    }
}

int NativePlatform::ReadKey() {
    for (;;) {
        HoldWhilePaused();
        PumpEvents();
        terminal_.Poll(keys_, 0);
        if (!keys_.empty() && !KeysHeld()) {
            const int key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (breakPending) return kControlBreakKey;
        // With the input at its end and no window to type into, no key can come.
        if (terminal_.Closed() && !WindowOpen()) return kControlBreakKey;
        if (GraphicsActive()) PumpGraphics();
        presenter_.RepaintIfAsked(Console());
        terminal_.Poll(keys_, kWaitSliceMs);
    }
}

bool NativePlatform::KeyPressed() {
    HoldWhilePaused();
    presenter_.RepaintIfAsked(Console());
    PumpEvents();
    terminal_.Poll(keys_, 0);
    if (KeysHeld()) return breakPending;
    return !keys_.empty() || terminal_.Undecided() || breakPending ||
           (terminal_.Closed() && !WindowOpen());
}

uint64_t NativePlatform::Milliseconds() {
    return SteadyMilliseconds() - start_;
}

// The window stays alive while the program waits.
void NativePlatform::Delay(int milliseconds) {
    const uint64_t end = Milliseconds() + static_cast<uint64_t>(std::max(milliseconds, 0));
    for (;;) {
        PumpEvents();
        if (GraphicsActive()) PumpGraphics();
        presenter_.RepaintIfAsked(Console());
        const uint64_t now = Milliseconds();
        if (now >= end || breakPending) return;
        const auto slice = std::min<uint64_t>(end - now, kWaitSliceMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
}

// Packed as the DOS clock gives it: hour, minute, second, hundredths.
uint32_t NativePlatform::TimeOfDaySeed() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto hundredths = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    return static_cast<uint32_t>(local.tm_hour) << 24 | static_cast<uint32_t>(local.tm_min) << 16 |
           static_cast<uint32_t>(local.tm_sec) << 8 | static_cast<uint32_t>(hundredths);
}

int64_t NativePlatform::FreeBytes() {
    struct statvfs disk {};
    if (statvfs(".", &disk) != 0) return -1;
    const auto blocks = static_cast<unsigned long long>(disk.f_bavail);
    const auto blockSize =
        static_cast<unsigned long long>(disk.f_frsize ? disk.f_frsize : disk.f_bsize);
    constexpr auto kMost = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
    if (blockSize != 0 && blocks > kMost / blockSize) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(blocks * blockSize);
}

}  // namespace molvex
