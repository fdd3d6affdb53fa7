/*
 * Shows a palette-indexed screen in an SDL window, turns that window's events into DOS-style key
 * codes and plays a square-wave tone. SDL's video and audio are each started at first need and
 * tried once, the outcome being remembered. Open builds the window, renderer and texture; Present
 * looks up each pixel in the colour table that SetPaletteEntry fills, uploads the result and lets
 * Render scale it to the window. PollEvents adds keys to the caller's queue and keeps the pause
 * state that decides whether a key is delivered. The tone's frequency is handed to SDL's audio
 * thread through an atomic value.
 */
#include "platform/native/sdl_window.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace molvex {

namespace {

// Libraries behind SDL's audio and video write their complaints to stderr, which
// would scribble over the console the terminal shows; they are silenced while a
// device is looked for.
class QuietStderr {
  public:
    QuietStderr() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY);
        // Redirects only when the old descriptor was saved; otherwise the destructor could not
        // bring stderr back.
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

// True when an X11 or Wayland display is named in the environment; a variable set to nothing
// counts as unset. StartVideo gives up without touching SDL when this is false.
bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The window size for a w x h picture shown at aspectWidth:aspectHeight: that
// picture (w wide) at the largest whole scale that fits the desktop's usable area,
// or shrunk to fit.
SDL_Point WindowSizeFor(int width, int aspectWidth, int aspectHeight, const SDL_Rect& usable) {
    const int pictureWidth = width;
    const int pictureHeight = std::max(1, width * aspectHeight / aspectWidth);
    // Whole-number division: a 320-wide 4:3 picture is 320x240, and in a usable area of 1920x1040
    // the scale is min(6, 4) = 4, giving 1280x960. A scale of 0 means that even the unscaled
    // picture is too large.
    const int scale = std::min(usable.w / pictureWidth, usable.h / pictureHeight);
    if (scale >= 1) return {pictureWidth * scale, pictureHeight * scale};
    // For example 1280x960 in 1024x768: the width is min(1024, 768 * 4 / 3) = 1024 and the height
    // 768. The lower bounds keep both sides above zero.
    const int fitWidth = std::max(4, std::min(usable.w, usable.h * aspectWidth / aspectHeight));
    return {fitWidth, std::max(1, fitWidth * aspectHeight / aspectWidth)};
}

// The PC scan code an extended key sends after its 0, or 0 for other keys. Keypad
// keys count as cursor keys while Num Lock is off.
int ScanCodeFor(SDL_Keycode sym, bool numLock) {
    switch (sym) {
        case SDLK_UP:
            return 72;
        case SDLK_DOWN:
            return 80;
        case SDLK_LEFT:
            return 75;
        case SDLK_RIGHT:
            return 77;
        case SDLK_HOME:
            return 71;
        case SDLK_END:
            return 79;
        case SDLK_PAGEUP:
            return 73;
        case SDLK_PAGEDOWN:
            return 81;
        case SDLK_INSERT:
            return 82;
        case SDLK_DELETE:
            return 83;
        case SDLK_F11:
            return 133;
        case SDLK_F12:
            return 134;
        default:
            break;
    }
    // F1 to F10 run on without a gap in both numberings, 59 to 68; F11 and F12 lie apart and are
    // handled above.
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return 59 + static_cast<int>(sym - SDLK_F1);
    // With Num Lock on, the keypad types characters, which arrive as text input; a scan code as
    // well would deliver the key twice.
    if (numLock) return 0;
    switch (sym) {
        case SDLK_KP_8:
            return 72;
        case SDLK_KP_2:
            return 80;
        case SDLK_KP_4:
            return 75;
        case SDLK_KP_6:
            return 77;
        case SDLK_KP_7:
            return 71;
        case SDLK_KP_1:
            return 79;
        case SDLK_KP_9:
            return 73;
        case SDLK_KP_3:
            return 81;
        case SDLK_KP_0:
            return 82;
        case SDLK_KP_PERIOD:
            return 83;
        default:
            return 0;
    }
}

// Keys that send nothing by themselves. HandleKeyDown drops them before its pause check, so
// pressing Shift alone does not end a pause.
bool IsModifierKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_MODE:
            return true;
        default:
            return false;
    }
}

}  // namespace

SdlWindow::SdlWindow() = default;

SdlWindow::~SdlWindow() {
    // The device goes first, because its callback uses this object. The subsystem is checked
    // separately, since it can be running even though no device could be opened.
    if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Close();
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Starts SDL video on the first call and returns the remembered answer afterwards, so a failure is
// final for this object. The tried flag is set before any early return for that reason.
bool SdlWindow::StartVideo() const {
    if (videoTried_) return videoReady_;
    videoTried_ = true;
    if (!DisplayNamed()) return false;
    // The program handles its own signals: a signal is Control-Break, not a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (SDL_GetNumVideoDisplays() < 1) {
        // Given back here because the destructor quits video only when videoReady_ is set.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    videoReady_ = true;
    return true;
}

// Tells whether a window can be shown, not whether one is open now; the first call may start SDL
// video.
bool SdlWindow::HasWindow() const {
    return StartVideo();
}

bool SdlWindow::Open(int width, int height) {
    if (!StartVideo() || width <= 0 || height <= 0) return false;
    // A change of mode replaces the old window, and the events still queued for it are dropped.
    Close();
    // These bounds stand when SDL can report neither the usable area nor the full display.
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    // The program's modes are 4:3 pictures whatever their pixel counts, as the
    // monitors they were made for showed them; square pixels keep a picture as drawn.
    aspectWidth_ = squarePixels_ ? width : 4;
    aspectHeight_ = squarePixels_ ? height : 3;
    // A 320x200 mode is laid out as 320x240, so its pixels appear 1.2 times as tall as wide; with
    // square pixels it stays 320x200.
    const SDL_Point size = WindowSizeFor(width, aspectWidth_, aspectHeight_, usable);
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.x, size.y, SDL_WINDOW_SHOWN);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    // Close left texture_ null, so this one test also covers a renderer that could not be made.
    if (!texture_) {
        Close();
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    width_ = width;
    height_ = height;
    // One ARGB value per pixel, starting as colour 0 so that the window shows the background until
    // the first Present. Present relies on this size matching the texture.
    converted_.assign(static_cast<size_t>(width) * height, argb_[0]);
    paused_ = false;
    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    SDL_UpdateTexture(texture_, nullptr, converted_.data(), width * 4);
    Render();
    return true;
}

void SdlWindow::Status(std::string_view line) {
    // Kept even while no window is open, since Open uses it as the title of the next one.
    title_ = line.empty() ? "MOLVEX" : "MOLVEX - " + std::string(line);
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlWindow::SetPaletteEntry(int index, Rgb6 colour) {
    if (index < 0 || index > 255) return;
    // Stored as opaque ARGB with each 6-bit component widened to 8 bits. Pixels already converted
    // keep their old colour, so a change shows at the next Present.
    argb_[static_cast<size_t>(index)] = 0xFF000000u | uint32_t{ExpandComponent(colour.red)} << 16 |
                                        uint32_t{ExpandComponent(colour.green)} << 8 |
                                        ExpandComponent(colour.blue);
}

void SdlWindow::Present(const Framebuffer& screen) {
    if (!texture_) return;
    SDL_PumpEvents();  // keeps the window answering its window manager during long draws
    // The loop below runs over converted_, so a screen of another size would be read out of step
    // or past its end.
    if (screen.Width() != width_ || screen.Height() != height_) return;
    const uint8_t* pixels = screen.Pixels();
    for (size_t i = 0; i < converted_.size(); ++i) converted_[i] = argb_[pixels[i]];
    SDL_UpdateTexture(texture_, nullptr, converted_.data(), width_ * 4);
    Render();
}

// Draws the texture as last uploaded, so PollEvents can repaint an exposed or resized window
// without the program's screen. In a 1000x600 window a 4:3 picture becomes 800x600, with black
// bars 100 wide at each side.
void SdlWindow::Render() {
    if (!renderer_ || !texture_) return;
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    // Keep the picture's aspect whatever size the window was given, centred on black.
    const int pictureWidth =
        std::min<int64_t>(outputWidth, int64_t{outputHeight} * aspectWidth_ / aspectHeight_);
    const int pictureHeight =
        static_cast<int>(int64_t{pictureWidth} * aspectHeight_ / aspectWidth_);
    const SDL_Rect target{(outputWidth - pictureWidth) / 2, (outputHeight - pictureHeight) / 2,
                          pictureWidth, pictureHeight};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

// Releases in reverse order of creation and clears the pointers, so it can be called again or
// after a half-finished Open. The palette and the title survive for the next window.
void SdlWindow::Close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_DestroyWindow(window_);
        // Keys typed into the window that is gone go with it.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    width_ = height_ = 0;
    paused_ = false;
}

// Appends to keys and sets breakRequested when asked to stop; it does not clear the flag, which
// the caller must start as false.
void SdlWindow::PollEvents(std::deque<int>& keys, bool& breakRequested) {
    if (!videoReady_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                breakRequested = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    breakRequested = true;
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Render();
                }
                break;
            case SDL_KEYDOWN:
                HandleKeyDown(event.key.keysym.sym, event.key.keysym.mod, keys, breakRequested);
                break;
            case SDL_TEXTINPUT: {
                // The key that ends a pause still produces its text event after the key-down;
                // pressing "a" would otherwise resume and also type an "a".
                if (dropNextText_ || paused_) {
                    dropNextText_ = false;
                    break;
                }
                // Printable ASCII only: the program's texts and file names are ASCII.
                for (const char* c = event.text.text; *c; ++c) {
                    const auto code = static_cast<unsigned char>(*c);
                    if (code >= 32 && code < 127) keys.push_back(code);
                }
                break;
            }
            default:
                break;
        }
    }
}

void SdlWindow::HandleKeyDown(int sym, int mod, std::deque<int>& keys, bool& breakRequested) {
    // A key that ends a pause may produce no text, such as an arrow; clearing the flag here keeps
    // it from swallowing the next key's character.
    dropNextText_ = false;
    const bool control = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;
    // Checked before the pause handling, so Control-Break works during a pause too.
    if (control && (sym == SDLK_PAUSE || sym == SDLK_CANCEL || sym == SDLK_SCROLLLOCK)) {
        breakRequested = true;
        return;
    }
    if (sym == SDLK_PAUSE) {
        paused_ = !paused_;
        return;
    }
    if (IsModifierKey(sym)) return;
    if (paused_) {
        // As on DOS, the key that ends a pause is used up by it.
        paused_ = false;
        dropNextText_ = true;
        return;
    }
    // Printable characters arrive as text input, with Shift and Caps Lock applied.
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            keys.push_back(13);
            return;
        case SDLK_ESCAPE:
            keys.push_back(27);
            return;
        case SDLK_BACKSPACE:
            keys.push_back(8);
            return;
        case SDLK_TAB:
            keys.push_back(9);
            return;
        default:
            break;
    }
    // Control with a letter gives codes 1 to 26: Ctrl+A is 1, Ctrl+C is 3.
    if (control && !alt && sym >= SDLK_a && sym <= SDLK_z) {
        keys.push_back(sym - SDLK_a + 1);
        return;
    }
    if (const int scan = ScanCodeFor(sym, (mod & KMOD_NUM) != 0); scan != 0) {
        // Extended keys take two queue entries, read one after the other: Up is 0, then 72.
        keys.push_back(0);
        keys.push_back(scan);
    }
}

bool SdlWindow::StartAudio() {
    if (audioTried_) return audioDevice_ != 0;
    audioTried_ = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = 22050;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = &SdlWindow::FillAudio;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    audioDevice_ =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    // The device may run at another rate than asked for, and FillAudio needs the real one to keep
    // the pitch. SDL opens devices paused, so the callback does not run before this is set.
    sampleRate_ = obtained.freq > 0 ? obtained.freq : wanted.freq;
    return audioDevice_ != 0;
}

// Called on SDL's audio thread. The frequency is read once per buffer, so a new tone starts with
// the next buffer.
void SdlWindow::FillAudio(void* self, uint8_t* stream, int length) {
    auto& window = *static_cast<SdlWindow*>(self);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = length / static_cast<int>(sizeof(int16_t));
    const int hertz = window.toneHertz_.load();
    if (hertz <= 0) {
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    // A square wave, as the PC speaker makes.
    constexpr int16_t kLoudness = 6000;
    // The part of a cycle each sample advances: 441 Hz at 22050 samples a second gives 0.02, a
    // cycle of 50 samples, half high and half low.
    const double step = static_cast<double>(hertz) / window.sampleRate_;
    for (int i = 0; i < count; ++i) {
        samples[i] = window.phase_ < 0.5 ? kLoudness : static_cast<int16_t>(-kLoudness);
        window.phase_ += step;
        // Subtracting keeps the fraction left over, where resetting to 0 would shift the pitch.
        // The phase also carries over between buffers, so the wave joins without a break.
        if (window.phase_ >= 1.0) window.phase_ -= 1.0;
    }
}

void SdlWindow::SoundOn(int hertz) {
    if (hertz <= 0) {
        SoundOff();
        return;
    }
    if (StartAudio()) {
        // Set before the device is resumed, so that the first buffer already carries the tone.
        // Calling again while a tone plays just changes its pitch.
        toneHertz_.store(hertz);
        SDL_PauseAudioDevice(audioDevice_, 0);
        return;
    }
    // Without audio the terminal's bell stands in, once per call; a redirected stderr gets no
    // stray control byte.
    if (::isatty(STDERR_FILENO)) {
        const ssize_t written = ::write(STDERR_FILENO, "\a", 1);
        (void)written;
    }
}

void SdlWindow::SoundOff() {
    // Zero makes a buffer still being asked for come out silent. This does not start audio, so it
    // may be called when no tone was ever played.
    toneHertz_.store(0);
    if (audioDevice_ != 0) SDL_PauseAudioDevice(audioDevice_, 1);
}

}  // namespace molvex
