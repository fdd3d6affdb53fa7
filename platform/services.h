#pragma once
// The small interfaces behind which the real window, terminal, speaker and
// clock (or their headless stand-ins) sit. Program logic never sees SDL or
// curses; it reaches the outside world only through these.

#include <cstdint>
#include <string_view>

namespace molvex {

class Framebuffer;
class ConsoleBuffer;

struct Rgb6 {
    uint8_t red = 0, green = 0, blue = 0;  // 0..63 each
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// Shows the graphics framebuffer. The palette reaches it through SetPaletteEntry
// only; pixels through Present.
class SurfacePresenter {
  public:
    virtual ~SurfacePresenter() = default;
    // Graphics mode starts with a surface of this size. Returns false when there is
    // no window to show it in (the surface then works off-screen).
    virtual bool Open(int width, int height) = 0;
    virtual void SetPaletteEntry(int index, Rgb6 colour) = 0;
    virtual void Present(const Framebuffer& screen) = 0;
    virtual void Close() = 0;
    // True while a real window shows the surface (decides the hardware class).
    virtual bool HasWindow() const = 0;
    // One short line saying what the program waits for; empty when it waits for
    // nothing in particular. Shown beside the picture, never drawn into it.
    virtual void Status(std::string_view line) { (void)line; }
};

// Shows the 80x25 text console.
class ConsolePresenter {
  public:
    virtual ~ConsolePresenter() = default;
    // Raw text as written (a plain-text transcript for a non-terminal stdout).
    virtual void Text(std::string_view text) { (void)text; }
    virtual void LineEnd() {}
    virtual void Cleared() {}
    // The cells as they stand; called before the program waits and at its end.
    virtual void Show(const ConsoleBuffer& screen) { (void)screen; }
    // The same line as SurfacePresenter::Status, for whoever looks at the console.
    virtual void Status(std::string_view line) { (void)line; }
};

// Key codes as DOS gives them: characters, and 0 followed by a scan code.
constexpr int kControlBreakKey = -1;

class KeySource {
  public:
    virtual ~KeySource() = default;
    // Waits for a key. Returns kControlBreakKey for Control-Break (or a closed input).
    virtual int ReadKey() = 0;
    // True when a key waits; consumes nothing.
    virtual bool KeyPressed() = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint64_t Milliseconds() = 0;  // a monotonic count
    virtual void Delay(int milliseconds) = 0;
    virtual uint32_t TimeOfDaySeed() = 0;  // seeds the random source at start-up
};

class Tone {
  public:
    virtual ~Tone() = default;
    virtual void SoundOn(int hertz) = 0;
    virtual void SoundOff() = 0;
};

class DiskSpace {
  public:
    virtual ~DiskSpace() = default;
    // Free bytes of the current folder's file system; -1 when it cannot be found.
    virtual int64_t FreeBytes() = 0;
};

struct Services {
    SurfacePresenter* surface = nullptr;
    ConsolePresenter* console = nullptr;
    KeySource* keys = nullptr;
    Clock* clock = nullptr;
    Tone* tone = nullptr;
    DiskSpace* disk = nullptr;
    // Set from a signal handler; the next key read or console write acts on it.
    volatile bool* breakPending = nullptr;
};

// Every service from one object that provides them all (the in-process platforms).
template <typename AllServices>
Services ServicesOf(AllServices& all, volatile bool* breakPending) {
    Services services;
    services.surface = &all;
    services.console = &all;
    services.keys = &all;
    services.clock = &all;
    services.tone = &all;
    services.disk = &all;
    services.breakPending = breakPending;
    return services;
}

// The services in use. InstallServices must run before the program starts.
Services& Platform();
void InstallServices(const Services& services);

}  // namespace molvex
