#include "stereo/playback.h"

#include <algorithm>
#include <thread>

namespace molvex::stereo {

namespace {

// Keys are looked at this often between frames, however slow the rate.
constexpr std::chrono::milliseconds kKeyPoll{5};

bool IsRecolouringKey(int key) {
    return (key >= '0' && key <= '8') || key == 'm' || key == 'M' || key == 'o' || key == 'O';
}

}  // namespace

PlaybackClock::TimePoint SteadyPlaybackClock::Now() {
    return std::chrono::steady_clock::now();
}

void SteadyPlaybackClock::Sleep(Duration duration) {
    std::this_thread::sleep_for(duration);
}

// What the keys ask of the playback; a recolouring or depth key has changed the
// setting already.
struct Playback::Effects {
    bool quit = false;
    bool remake = false;  // the current frame again (new depth)
    bool reshow = false;  // the current frame in new colours
    int step = 0;         // frames forward (negative: back)
};

Playback::Playback(PlaybackFrames& frames, Recolouring& palette, PlaybackScreen& screen,
                   PlaybackClock& clock, FrameSpan span, int fps)
    : frames_(frames),
      palette_(palette),
      screen_(screen),
      clock_(clock),
      span_(span),
      period_(std::chrono::duration_cast<PlaybackClock::Duration>(
          std::chrono::microseconds(1000000 / fps))) {}

Playback::~Playback() {
    ahead_.reset();
}

void Playback::Play() {
    screen_.SetColours(palette_.Shown());
    int frame = span_.first;
    bool paused = false;
    Show(frame, true);
    ShowState(paused, frame);
    PlaybackClock::TimePoint due = clock_.Now() + period_;
    // A frame that took longer than a period to make stays up a whole period once
    // shown: the next ones do not hurry to catch up.
    const auto upForAPeriod = [&] {
        if (const PlaybackClock::TimePoint shown = clock_.Now(); shown > due) {
            due = shown + period_;
        }
    };
    for (;;) {
        const bool wasPaused = paused;
        const Effects effects = TakeKeys(paused);
        if (effects.quit) return;
        if (effects.step != 0) {
            frame = StepWithin(span_, frame, effects.step);
            Show(frame, !paused);
        } else if (effects.remake) {
            Show(frame, !paused);
            upForAPeriod();
        } else if (effects.reshow) {
            screen_.ShowAgain();
        }
        if (paused != wasPaused || effects.step != 0 || effects.remake) ShowState(paused, frame);
        const PlaybackClock::TimePoint now = clock_.Now();
        if (paused || now < due) {
            clock_.Sleep(
                std::min<PlaybackClock::Duration>(kKeyPoll, paused ? kKeyPoll : due - now));
            if (paused) due = clock_.Now() + period_;
            continue;
        }
        due += period_;
        frame = StepWithin(span_, frame, 1);
        Show(frame, true);
        upForAPeriod();
        ShowState(paused, frame);
    }
}

std::optional<PlaybackClock::Duration> Playback::PlayFlatOut(int frames) {
    screen_.SetColours(palette_.Shown());
    int frame = span_.first;
    bool unusedPause = false;
    const PlaybackClock::TimePoint start = clock_.Now();
    for (int shown = 0; shown < frames; ++shown) {
        if (TakeKeys(unusedPause).quit) return std::nullopt;
        Show(frame, true);
        frame = StepWithin(span_, frame, 1);
    }
    return clock_.Now() - start;
}

void Playback::ShowState(bool paused, int frame) {
    screen_.ShowState({paused, frame, span_, frames_.DepthOfField()});
}

// Shows the frame; when playing on, the next one is made while this one is shown.
void Playback::Show(int frame, bool playingOn) {
    const Stereogram picture = TakeMade(frame);
    if (playingOn) MakeAhead(StepWithin(span_, frame, 1));
    screen_.Show(picture);
}

Stereogram Playback::TakeMade(int frame) {
    if (ahead_ && ahead_->frame == frame && !ahead_->task->Withdraw()) {
        ahead_->task.reset();
        const std::exception_ptr failure = ahead_->failure;
        Stereogram picture = std::move(ahead_->picture);
        ahead_.reset();
        if (failure) std::rethrow_exception(failure);
        return picture;
    }
    ahead_.reset();
    return frames_.Make(frame);
}

// The next frame, made by a free worker while this one shows; when none is free, it
// is made when its turn comes.
void Playback::MakeAhead(int frame) {
    ahead_.emplace();
    PlaybackAhead& ahead = *ahead_;
    ahead.frame = frame;
    ahead.task.emplace([this, &ahead] {
        try {
            ahead.picture = frames_.Make(ahead.frame);
        } catch (...) {
            ahead.failure = std::current_exception();
        }
    });
}

// A frame being made ahead is dropped before a setting changes under it.
void Playback::Recolour(int key) {
    ahead_.reset();
    if (!palette_.Recolour(key)) screen_.ColourMapUnreadable();
    screen_.SetColours(palette_.Shown());
    // Oversampled frames are averaged in the colours they are shown in.
    frames_.SetColours(palette_.Colours());
}

Playback::Effects Playback::TakeKeys(bool& paused) {
    Effects effects;
    if (!screen_.TakeKeys(keys_)) effects.quit = true;
    while (!keys_.empty() && !effects.quit) {
        const int key = keys_.front();
        // An extended key's 0 and scan code arrive together.
        if (key == kExtendedKey && keys_.size() < 2) break;
        keys_.pop_front();
        if (key == kExtendedKey) {
            const int scan = keys_.front();
            keys_.pop_front();
            if (scan == kLeftScan || scan == kRightScan) {
                effects.step += scan == kLeftScan ? -1 : 1;
                paused = true;
            }
        } else if (key == kEscapeKey || key == 'q' || key == 'Q') {
            effects.quit = true;
        } else if (key == ' ') {
            paused = !paused;
        } else if (key == '+' || key == '=' || key == '-') {
            ahead_.reset();
            const double mu =
                frames_.DepthOfField() + (key == '-' ? -kDepthKeyStep : kDepthKeyStep);
            frames_.SetDepthOfField(std::clamp(mu, 0.0, 1.0));
            effects.remake = true;
        } else if (IsRecolouringKey(key)) {
            Recolour(key);
            effects.reshow = true;
        }
    }
    return effects;
}

}  // namespace molvex::stereo
