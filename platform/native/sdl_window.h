#pragma once
// The graphics window and the speaker, on SDL2. The window shows the indexed
// framebuffer through its palette, scaled up without smoothing to a 4:3 picture, and
// turns its keys into DOS key codes. Without a display the surface works off-screen;
// without an audio device a tone is the terminal bell.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "platform/surface.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace molvex {

class SdlWindow : public SurfacePresenter, public Tone {
  public:
    SdlWindow();
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // SurfacePresenter. HasWindow is true whenever a display can take a window, even
    // before Open: the hardware class is asked for while still in text mode.
    bool Open(int width, int height) override;
    void SetPaletteEntry(int index, Rgb6 colour) override;
    void Present(const Framebuffer& screen) override;
    void Close() override;
    bool HasWindow() const override;
    // The window's title says it: "MOLVEX - " and the line.
    void Status(std::string_view line) override;
    // Pictures opened from now on keep square pixels instead of filling a 4:3
    // picture as the program's video modes do.
    void SetSquarePixels(bool square) { squarePixels_ = square; }
    // True while a window is actually open (between a successful Open and Close).
    bool WindowShown() const { return window_ != nullptr; }

    // Takes the window's pending events: keys as DOS codes (an extended key as 0 and
    // its scan code), and Control-Break from Ctrl+Break, Ctrl+Pause or closing the
    // window. Safe to call at any time, with or without a window.
    void PollEvents(std::deque<int>& keys, bool& breakRequested);
    // Pause holds the program's output until it is pressed again (or any other key).
    bool Paused() const { return paused_; }

    // Tone
    void SoundOn(int hertz) override;
    void SoundOff() override;

    // A 6-bit palette component as the window shows it, 0..255.
    static uint8_t ExpandComponent(uint8_t sixBit) {
        return static_cast<uint8_t>(sixBit << 2 | sixBit >> 4);
    }

  private:
    bool StartVideo() const;
    bool StartAudio();
    void Render();
    void HandleKeyDown(int sym, int mod, std::deque<int>& keys, bool& breakRequested);
    static void FillAudio(void* self, uint8_t* stream, int length);

    mutable bool videoTried_ = false;
    mutable bool videoReady_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    bool squarePixels_ = false;
    int aspectWidth_ = 4, aspectHeight_ = 3;
    std::array<uint32_t, 256> argb_{};
    std::vector<uint32_t> converted_;
    bool paused_ = false;
    bool dropNextText_ = false;
    std::string title_ = "MOLVEX";

    bool audioTried_ = false;
    uint32_t audioDevice_ = 0;
    int sampleRate_ = 0;
    std::atomic<int> toneHertz_{0};
    double phase_ = 0;  // touched by the audio thread only
};

}  // namespace molvex
