/*
 * Plays an animation by fitting the frame maker and the window to the two interfaces that
 * stereo::Playback drives. Play opens the window, builds both adapters and a clock, and hands them
 * to the playback, which then runs to the user's keys or times a fixed run. A frame arrives as
 * palette indices or in full colour, and either way ends up as indices in one framebuffer. Both
 * adapters refer to the same maker: one asks it for frames, the other reads its pattern's palette
 * to reduce full-colour ones.
 */
#include "tools/molvex_animate/player.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "image/nearest_colour.h"
#include "platform/native/sdl_window.h"
#include "platform/surface.h"
#include "stereo/playback.h"

namespace molvex::animate {

namespace {

// The frame maker's frames, each on the threads asked for.
class MakerFrames : public stereo::PlaybackFrames {
  public:
    MakerFrames(FrameMaker& maker, int threads) : maker_(maker), threads_(threads) {}
    stereo::Stereogram Make(int frame) override { return maker_.Make(frame, threads_); }
    double DepthOfField() const override { return maker_.DepthOfField(); }
    void SetDepthOfField(double mu) override { maker_.SetDepthOfField(mu); }
    void SetColours(const image::Palette& colours) override { maker_.SetColours(colours); }

  private:
    FrameMaker& maker_;
    int threads_;
};

// The MOLVEX window: frames as palette indices, its registers 6 bits a component,
// and the state in its title.
class WindowScreen : public stereo::PlaybackScreen {
  public:
    WindowScreen(SdlWindow& window, const FrameMaker& maker, int32_t width, int32_t height)
        : window_(window), maker_(maker), screen_(width, height) {}

    // The result is the reverse of the closed flag: false tells the playback that the window has
    // gone.
    bool TakeKeys(std::deque<int>& keys) override {
        bool closed = false;
        window_.PollEvents(keys, closed);
        return !closed;
    }

    void Show(const stereo::Stereogram& picture) override {
        // The copy is as long as the picture, not the screen, so frames must have the width and
        // height the framebuffer was built with.
        if (!picture.indexed.indices.Empty()) {
            std::memcpy(screen_.Pixels(), picture.indexed.indices.Pixels().data(),
                        picture.indexed.indices.Pixels().size());
        } else {
            // Built at the first full-colour frame and then kept, because its table of colours
            // already looked up saves work on later frames. SetColours empties it, and the next
            // such frame builds it again from the maker's palette.
            if (!nearest_) nearest_.emplace(maker_.Pattern().palette);
            const image::Image<uint8_t> indices = nearest_->Indices(picture.colour);
            std::memcpy(screen_.Pixels(), indices.Pixels().data(), indices.Pixels().size());
        }
        window_.Present(screen_);
    }

    void ShowAgain() override { window_.Present(screen_); }

    void SetColours(const image::Palette& shown) override {
        for (size_t i = 0; i < shown.colours.size(); ++i) {
            const image::Rgb8 colour = shown.colours[i];
            // Dividing by 4 brings 8 bits down to 6: 255 becomes 63 and 130 becomes 32.
            window_.SetPaletteEntry(static_cast<int>(i), Rgb6{static_cast<uint8_t>(colour.r / 4),
                                                              static_cast<uint8_t>(colour.g / 4),
                                                              static_cast<uint8_t>(colour.b / 4)});
        }
        // Colour frames take their nearest entries in the new colours.
        nearest_.reset();
    }

    // Playing or paused, which frame is shown, what the depth is and which keys do
    // what.
    void ShowState(const stereo::PlaybackState& state) override {
        // snprintf stops at 191 characters and a terminator, so a longer state is cut short in the
        // title.
        char line[192];
        std::snprintf(line, sizeof line,
                      "%s frame %d of %d-%d, depth %.2f; Space %s, Left/Right step, +/- depth, "
                      "0-8 M O colours, Esc quits",
                      state.paused ? "paused at" : "playing", state.frame, state.span.first,
                      state.span.last, state.depthOfField, state.paused ? "plays" : "pauses");
        window_.Status(line);
    }

    void ColourMapUnreadable() override {
        std::fputs("molvex-animate: the colour map cannot be read\n", stderr);
    }

  private:
    SdlWindow& window_;
    const FrameMaker& maker_;
    Framebuffer screen_;
    std::optional<image::NearestColour> nearest_;
};

}  // namespace

int Play(FrameMaker& maker, stereo::Recolouring& palette, const PlaySettings& settings) {
    SdlWindow window;
    // Frames of any size are shown as drawn, not filled out to a 4:3 screen.
    window.SetSquarePixels(true);
    // Checked before any frame is made, so a missing display costs no drawing time.
    if (!window.HasWindow() || !window.Open(settings.width, settings.height)) {
        std::fputs("molvex-animate: no display to play on (is DISPLAY set?)\n", stderr);
        return 1;
    }
    MakerFrames frames(maker, settings.threads);
    WindowScreen screen(window, maker, settings.width, settings.height);
    stereo::SteadyPlaybackClock clock;
    {
        // The inner block destroys the playback before window.Close(), while the window, screen
        // and clock it was given are still alive.
        stereo::Playback playback(frames, palette, screen, clock, settings.span, settings.fps);
        if (!settings.benchmark) {
            playback.Play();
        } else if (const auto took = playback.PlayFlatOut(kBenchmarkFrames)) {
            // Reached only when PlayFlatOut gave a time; without one no rate is printed. As an
            // example, 300 frames in 12 s print as 25.0 frames per second.
            const double seconds = std::chrono::duration<double>(*took).count();
            // A figure for people: standard error, as every tool's.
            std::fprintf(stderr, "%d frames of %dx%d in %.2f s: %.1f frames per second\n",
                         kBenchmarkFrames, settings.width, settings.height, seconds,
                         kBenchmarkFrames / seconds);
        }
    }
    window.Close();
    return 0;
}

}  // namespace molvex::animate
