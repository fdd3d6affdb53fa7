#pragma once
// An in-process platform with no window and no terminal: an off-screen surface,
// the console buffer, scripted keys, a fake clock, a chosen seed and free space.
// Tests drive the whole program with it.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/offscreen_services.h"
#include "platform/surface.h"

namespace molvex {

class HeadlessPlatform : public OffscreenServices {
  public:
    // Installs itself as the platform's services.
    explicit HeadlessPlatform(uint32_t seed = 12345);

    // Keys are handed to waiting key reads one by one. A key marked typed-ahead is
    // also seen by the key-available test (so a poll between rows takes it).
    HeadlessPlatform& Keys(std::string_view keys);
    HeadlessPlatform& Key(int code);
    HeadlessPlatform& TypedAhead(int code);
    HeadlessPlatform& Line(std::string_view text);  // the text, then Enter

    void SetFreeBytes(int64_t bytes) { freeBytes_ = bytes; }
    void SetWindow(bool window) { window_ = window; }

    // What the program showed (and Transcript(), the console's text).
    int TonesStarted() const { return tones_; }
    int FramesPresented() const { return frames_; }
    int PaletteHookCalls() const { return paletteCalls_; }
    bool SurfaceOpen() const { return open_; }
    int KeysLeft() const { return static_cast<int>(keys_.size()); }
    // The console as it stood at each key read, when asked for.
    void RecordScreensAtKeyReads(bool on) { recordScreens_ = on; }
    const std::vector<ConsoleBuffer>& ScreensAtKeyReads() const { return screens_; }
    // Each status line given, once however many presenters were told it.
    const std::vector<std::string>& StatusLines() const { return statusLines_; }

    // SurfacePresenter
    bool Open(int width, int height) override;
    void SetPaletteEntry(int index, Rgb6 colour) override;
    void Present(const Framebuffer& screen) override;
    void Close() override;
    bool HasWindow() const override { return window_; }
    // SurfacePresenter and ConsolePresenter
    void Status(std::string_view line) override;
    // KeySource
    int ReadKey() override;
    bool KeyPressed() override;
    // Clock
    uint64_t Milliseconds() override { return now_; }
    void Delay(int milliseconds) override;
    uint32_t TimeOfDaySeed() override { return seed_; }
    // Tone
    void SoundOn(int hertz) override;
    // DiskSpace
    int64_t FreeBytes() override { return freeBytes_; }

  private:
    struct ScriptedKey {
        int code;
        bool typedAhead;
    };
    std::deque<ScriptedKey> keys_;
    uint64_t now_ = 0;
    uint64_t idleSince_ = 0;
    uint32_t seed_;
    int64_t freeBytes_ = 100LL * 1024 * 1024;
    bool window_ = false;
    bool open_ = false;
    int tones_ = 0, frames_ = 0, paletteCalls_ = 0;
    bool recordScreens_ = false;
    std::vector<ConsoleBuffer> screens_;
    std::vector<std::string> statusLines_;
};

}  // namespace molvex
