#pragma once
// The platform of a run with no window, no terminal and no keys: an off-screen
// surface of the mode's size, a console whose text is kept for the error report,
// and a keyboard on which nothing is ever pressed.

#include <string>

#include "platform/services.h"

namespace molvex::cli {

class BatchServices : public SurfacePresenter,
                      public ConsolePresenter,
                      public KeySource,
                      public Clock,
                      public Tone,
                      public DiskSpace {
  public:
    // Installs itself as the platform's services.
    BatchServices();
    ~BatchServices() override;
    BatchServices(const BatchServices&) = delete;
    BatchServices& operator=(const BatchServices&) = delete;

    // The console's text since the last call, as written.
    std::string TakeConsoleText();

    // SurfacePresenter: there is no window, so the surface works off-screen.
    bool Open(int, int) override { return false; }
    void SetPaletteEntry(int, Rgb6) override {}
    void Present(const Framebuffer&) override {}
    void Close() override {}
    bool HasWindow() const override { return false; }
    // ConsolePresenter
    void Text(std::string_view text) override { console_ += text; }
    void LineEnd() override { console_ += '\n'; }
    // KeySource: a key read here would wait for ever; it ends the run instead.
    int ReadKey() override { return kControlBreakKey; }
    bool KeyPressed() override { return false; }
    // Clock
    uint64_t Milliseconds() override;
    void Delay(int) override {}
    uint32_t TimeOfDaySeed() override;
    // Tone
    void SoundOn(int) override {}
    void SoundOff() override {}
    // DiskSpace
    int64_t FreeBytes() override { return -1; }

  private:
    std::string console_;
    volatile bool breakPending_ = false;
};

}  // namespace molvex::cli
