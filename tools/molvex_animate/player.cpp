#include "tools/molvex_animate/player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
#include <thread>

#include "platform/native/sdl_window.h"
#include "platform/surface.h"
#include "stereo/worker_pool.h"
#include "tools/molvex_animate/nearest_colour.h"

namespace molvex::animate {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEscape = 27;
constexpr int kExtended = 0;
constexpr int kLeft = 75, kRight = 77;
constexpr double kDepthStep = 0.05;
constexpr std::chrono::milliseconds kKeyPoll{5};

// What the keys ask of the player; a recolouring key changes the palette at once.
struct KeyEffects {
    bool quit = false;
    bool remake = false;  // the current frame again (new depth)
    bool reshow = false;  // the current frame in new colours
    int step = 0;         // frames forward (negative: back)
};

class Player {
  public:
    Player(FrameMaker& maker, stereo::Recolouring& palette, const PlaySettings& settings)
        : maker_(maker),
          palette_(palette),
          settings_(settings),
          screen_(settings.width, settings.height) {}

    int Run() {
        // Frames of any size are shown as drawn, not filled out to a 4:3 screen.
        window_.SetSquarePixels(true);
        if (!window_.HasWindow() || !window_.Open(settings_.width, settings_.height)) {
            std::fputs("molvex-animate: no display to play on (is DISPLAY set?)\n", stderr);
            return 1;
        }
        ShowColours();
        const int code = settings_.benchmark ? Benchmark() : Loop();
        DropAhead();
        window_.Close();
        return code;
    }

  private:
    // The window's registers hold 6 bits a component.
    void ShowColours() {
        const image::Palette& shown = palette_.Shown();
        for (size_t i = 0; i < shown.colours.size(); ++i) {
            const image::Rgb8 colour = shown.colours[i];
            window_.SetPaletteEntry(static_cast<int>(i), Rgb6{static_cast<uint8_t>(colour.r / 4),
                                                              static_cast<uint8_t>(colour.g / 4),
                                                              static_cast<uint8_t>(colour.b / 4)});
        }
    }

    int Loop() {
        const auto period = std::chrono::microseconds(1000000 / settings_.fps);
        int frame = settings_.span.first;
        bool paused = false;
        Show(frame, true);
        ShowStatus(paused, frame);
        Clock::time_point due = Clock::now() + period;
        for (;;) {
            const bool wasPaused = paused;
            const KeyEffects effects = TakeKeys(paused);
            if (effects.quit) return 0;
            if (effects.step != 0) {
                frame = stereo::StepWithin(settings_.span, frame, effects.step);
                Show(frame, !paused);
            } else if (effects.remake) {
                Show(frame, !paused);
            } else if (effects.reshow) {
                window_.Present(screen_);
            }
            if (paused != wasPaused || effects.step != 0 || effects.remake) {
                ShowStatus(paused, frame);
            }
            const Clock::time_point now = Clock::now();
            if (paused || now < due) {
                // Keys are looked at often between frames, however slow the rate.
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(kKeyPoll, paused ? kKeyPoll : due - now));
                if (paused) due = Clock::now() + period;
                continue;
            }
            // A slow frame does not make the next ones hurry to catch up.
            due = std::max(due + period, now);
            frame = stereo::StepWithin(settings_.span, frame, 1);
            Show(frame, true);
            ShowStatus(paused, frame);
        }
    }

    // The window's title says, playing or paused, which frame is shown, what the
    // depth is and which keys do what.
    void ShowStatus(bool paused, int frame) {
        char line[192];
        std::snprintf(line, sizeof line,
                      "%s frame %d of %d-%d, depth %.2f; Space %s, Left/Right step, +/- depth, "
                      "0-8 M O colours, Esc quits",
                      paused ? "paused at" : "playing", frame, settings_.span.first,
                      settings_.span.last, maker_.DepthOfField(), paused ? "plays" : "pauses");
        window_.Status(line);
    }

    int Benchmark() {
        int frame = settings_.span.first;
        const Clock::time_point start = Clock::now();
        for (int shown = 0; shown < kBenchmarkFrames; ++shown) {
            if (TakeKeys(unusedPause_).quit) return 0;
            Show(frame, true);
            frame = stereo::StepWithin(settings_.span, frame, 1);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // A figure for people: standard error, as every tool's.
        std::fprintf(stderr, "%d frames of %dx%d in %.2f s: %.1f frames per second\n",
                     kBenchmarkFrames, settings_.width, settings_.height, seconds,
                     kBenchmarkFrames / seconds);
        return 0;
    }

    // Shows the frame; when playing on, the next one is made while this one is shown.
    void Show(int frame, bool playingOn) {
        const stereo::Stereogram picture = TakeMade(frame);
        if (playingOn) MakeAhead(stereo::StepWithin(settings_.span, frame, 1));
        if (!picture.indexed.indices.Empty()) {
            std::memcpy(screen_.Pixels(), picture.indexed.indices.Pixels().data(),
                        picture.indexed.indices.Pixels().size());
        } else {
            if (!nearest_) nearest_.emplace(maker_.Pattern().palette);
            const image::Image<uint8_t> indices = nearest_->Indices(picture.colour);
            std::memcpy(screen_.Pixels(), indices.Pixels().data(), indices.Pixels().size());
        }
        window_.Present(screen_);
    }

    stereo::Stereogram TakeMade(int frame) {
        if (ahead_ && ahead_->frame == frame && !ahead_->task->Withdraw()) {
            ahead_->task.reset();
            const std::exception_ptr failure = ahead_->failure;
            stereo::Stereogram picture = std::move(ahead_->picture);
            ahead_.reset();
            if (failure) std::rethrow_exception(failure);
            return picture;
        }
        DropAhead();
        return maker_.Make(frame, settings_.threads);
    }

    // The next frame, made by a free worker while this one shows; when none is
    // free, it is made when its turn comes.
    void MakeAhead(int frame) {
        ahead_.emplace();
        Ahead& ahead = *ahead_;
        ahead.frame = frame;
        ahead.task.emplace([this, &ahead] {
            try {
                ahead.picture = maker_.Make(ahead.frame, settings_.threads);
            } catch (...) {
                ahead.failure = std::current_exception();
            }
        });
    }

    // Before the settings change under it.
    void DropAhead() { ahead_.reset(); }

    KeyEffects TakeKeys(bool& paused) {
        KeyEffects effects;
        bool closed = false;
        window_.PollEvents(keys_, closed);
        if (closed) effects.quit = true;
        while (!keys_.empty() && !effects.quit) {
            const int key = keys_.front();
            // An extended key's 0 and scan code arrive together.
            if (key == kExtended && keys_.size() < 2) break;
            keys_.pop_front();
            if (key == kExtended) {
                const int scan = keys_.front();
                keys_.pop_front();
                if (scan == kLeft || scan == kRight) {
                    effects.step += scan == kLeft ? -1 : 1;
                    paused = true;
                }
            } else if (key == kEscape || key == 'q' || key == 'Q') {
                effects.quit = true;
            } else if (key == ' ') {
                paused = !paused;
            } else if (key == '+' || key == '=' || key == '-') {
                DropAhead();
                const double mu = maker_.DepthOfField() + (key == '-' ? -kDepthStep : kDepthStep);
                maker_.SetDepthOfField(std::clamp(mu, 0.0, 1.0));
                effects.remake = true;
            } else if ((key >= '0' && key <= '8') || key == 'm' || key == 'M' || key == 'o' ||
                       key == 'O') {
                DropAhead();
                if (!palette_.Recolour(key)) {
                    std::fputs("molvex-animate: the colour map cannot be read\n", stderr);
                }
                ShowColours();
                // Oversampled frames are averaged in the colours they are shown in.
                maker_.SetColours(palette_.Colours());
                nearest_.reset();
                effects.reshow = true;
            }
        }
        return effects;
    }

    FrameMaker& maker_;
    stereo::Recolouring& palette_;
    PlaySettings settings_;
    SdlWindow window_;
    Framebuffer screen_;
    std::deque<int> keys_;
    std::optional<NearestColour> nearest_;
    struct Ahead {
        int frame = 0;
        stereo::Stereogram picture;
        std::exception_ptr failure;
        std::optional<stereo::TaskBeside> task;  // last: gone, and so done, first
    };
    std::optional<Ahead> ahead_;
    bool unusedPause_ = false;
};

}  // namespace

int Play(FrameMaker& maker, stereo::Recolouring& palette, const PlaySettings& settings) {
    return Player(maker, palette, settings).Run();
}

}  // namespace molvex::animate
