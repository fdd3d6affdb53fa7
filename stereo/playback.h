#pragma once
// Playing an animation live, apart from any window: frames are made as they are
// shown, paced to a frame rate by a clock, with the next frame made on a free worker
// while one is shown; the keys pause, step, change the depth and recolour as the
// menu's recolouring keys do. A program gives it a screen (where frames, colours and
// the state go, and whence keys come), a clock and the frames; the window and the
// real clock are the program's, so a test can give fakes.

#include <chrono>
#include <deque>
#include <exception>
#include <optional>

#include "image/image.h"
#include "stereo/animation.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/recolouring.h"
#include "stereo/worker_pool.h"

namespace molvex::stereo {

// Keys as a console reports them: a character's code, or kExtendedKey followed by an
// extended key's scan code.
constexpr int kEscapeKey = 27;
constexpr int kExtendedKey = 0;
constexpr int kLeftScan = 75, kRightScan = 77;
// How much + and - change the depth of field.
constexpr double kDepthKeyStep = 0.05;

// What the screen's status shows.
struct PlaybackState {
    bool paused = false;
    int frame = 0;
    FrameSpan span;
    double depthOfField = 0;
};

class PlaybackScreen {
  public:
    virtual ~PlaybackScreen() = default;
    // Appends the keys pressed since the last call to keys, in order; false once
    // the screen has been closed.
    virtual bool TakeKeys(std::deque<int>& keys) = 0;
    // A frame, to be shown until the next.
    virtual void Show(const Stereogram& picture) = 0;
    // The frame shown last, again, in the colours set since.
    virtual void ShowAgain() = 0;
    // All 256 colours of the display, at the start and after each recolouring.
    virtual void SetColours(const image::Palette& shown) = 0;
    // What is playing, whenever it changes.
    virtual void ShowState(const PlaybackState& state) = 0;
    // A recolouring key found the colour map unreadable (the colours stay).
    virtual void ColourMapUnreadable() = 0;
};

class PlaybackClock {
  public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~PlaybackClock() = default;
    virtual TimePoint Now() = 0;
    virtual void Sleep(Duration duration) = 0;
};

// The steady clock, sleeping the thread.
class SteadyPlaybackClock : public PlaybackClock {
  public:
    TimePoint Now() override;
    void Sleep(Duration duration) override;
};

// The frames played. Make may be called on a worker while the playback goes on, and
// is never called while a setting changes.
class PlaybackFrames {
  public:
    virtual ~PlaybackFrames() = default;
    virtual Stereogram Make(int frame) = 0;
    virtual double DepthOfField() const = 0;
    virtual void SetDepthOfField(double mu) = 0;
    // The colours frames are drawn in from now on, as many as the pattern has.
    virtual void SetColours(const image::Palette& colours) = 0;
};

// The frame made beside the one shown (declared apart from Playback, which holds one,
// so that it is complete where the optional needs it).
struct PlaybackAhead {
    int frame = 0;
    Stereogram picture;
    std::exception_ptr failure;
    std::optional<TaskBeside> task;  // last: gone, and so done, first
};

class Playback {
  public:
    // span holds at least one frame; fps is at least 1. All must outlive the playback.
    Playback(PlaybackFrames& frames, Recolouring& palette, PlaybackScreen& screen,
             PlaybackClock& clock, FrameSpan span, int fps);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Plays from the span's first frame, one frame each 1/fps s of the clock, round
    // the span, until Escape, q or Q, or the screen is closed. Space pauses and plays
    // on; Left and Right step a frame back or on and pause; + (or =) and - change the
    // depth of field by kDepthKeyStep within 0..1 and make the frame again; 0..8, M
    // and O recolour (in either case). A slow frame delays the next ones rather than
    // making them hurry to catch up. Throws what making a frame throws.
    void Play();

    // frames frames from the span's first, round it, each as soon as it is made
    // (keys are looked at between, and only to quit): how long they took, or
    // nothing when a key or the screen ended it first.
    std::optional<PlaybackClock::Duration> PlayFlatOut(int frames);

  private:
    struct Effects;
    Effects TakeKeys(bool& paused);
    void Recolour(int key);
    void ShowState(bool paused, int frame);
    void Show(int frame, bool playingOn);
    Stereogram TakeMade(int frame);
    void MakeAhead(int frame);

    PlaybackFrames& frames_;
    Recolouring& palette_;
    PlaybackScreen& screen_;
    PlaybackClock& clock_;
    FrameSpan span_;
    PlaybackClock::Duration period_;
    std::deque<int> keys_;
    std::optional<PlaybackAhead> ahead_;
};

}  // namespace molvex::stereo
