#pragma once
// What the in-process platforms (the test and tool stand-ins, the batch run) share:
// every service from one object, installed for the object's lifetime; no window, so
// the surface works off-screen; the console's text kept as written; no key ever
// pressed, no sound, no time passing, and no free-space figure. Each platform
// overrides what it does otherwise.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace molvex {

class OffscreenServices : public SurfacePresenter,
                          public ConsolePresenter,
                          public KeySource,
                          public Clock,
                          public Tone,
                          public DiskSpace {
  public:
    // Installs itself as the platform's services; uninstalls itself at the end.
    OffscreenServices();
    ~OffscreenServices() override;
    OffscreenServices(const OffscreenServices&) = delete;
    OffscreenServices& operator=(const OffscreenServices&) = delete;

    // The console's text as written, a line end as '\n'.
    const std::string& Transcript() const { return transcript_; }
    // The text since the last call, which is then forgotten.
    std::string TakeTranscript();

    // SurfacePresenter
    bool Open(int, int) override { return false; }
    void SetPaletteEntry(int, Rgb6) override {}
    void Present(const Framebuffer&) override {}
    void Close() override {}
    bool HasWindow() const override { return false; }
    // ConsolePresenter
    void Text(std::string_view text) override { transcript_ += text; }
    void LineEnd() override { transcript_ += '\n'; }
    // KeySource: a key read would wait for ever; it ends the run instead, as a closed
    // input does.
    int ReadKey() override { return kControlBreakKey; }
    bool KeyPressed() override { return false; }
    // Clock
    uint64_t Milliseconds() override { return 0; }
    void Delay(int) override {}
    uint32_t TimeOfDaySeed() override { return 0; }
    // Tone
    void SoundOn(int) override {}
    void SoundOff() override {}
    // DiskSpace
    int64_t FreeBytes() override { return -1; }

  private:
    std::string transcript_;
    volatile bool breakPending_ = false;
};

}  // namespace molvex
