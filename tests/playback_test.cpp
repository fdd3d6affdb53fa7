// The live player's pacing and keys, on a clock that moves only when the player
// sleeps (or a frame takes time to show) and a screen that records what it is given.

#include "stereo/playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace molvex::stereo {
namespace {

using std::chrono::milliseconds;

class FakeClock : public PlaybackClock {
  public:
    TimePoint Now() override { return now_; }
    void Sleep(Duration duration) override { now_ += duration; }
    void Advance(Duration duration) { now_ += duration; }
    long long Elapsed() const {
        return std::chrono::duration_cast<milliseconds>(now_ - TimePoint{}).count();
    }

  private:
    TimePoint now_{};
};

// Each frame is one pixel: its index is the frame number, and its stats carry the
// depth of field it was made at, in thousandths.
class FakeFrames : public PlaybackFrames {
  public:
    explicit FakeFrames(double mu) : mu_(mu) {}
    Stereogram Make(int frame) override {
        Stereogram made;
        made.indexed.indices = image::Image<uint8_t>(1, 1);
        made.indexed.indices.Pixels()[0] = static_cast<uint8_t>(frame);
        made.stats.points = std::lround(mu_ * 1000);
        return made;
    }
    double DepthOfField() const override { return mu_; }
    void SetDepthOfField(double mu) override { mu_ = mu; }
    void SetColours(const image::Palette& colours) override { colours_.push_back(colours); }

    std::vector<image::Palette> colours_;

  private:
    double mu_;
};

struct Shown {
    long long ms;  // when it was shown
    int frame;
    long long depthMilli;
    friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << "{" << shown.ms << " ms, frame " << shown.frame << ", depth " << shown.depthMilli
         << "}";
}

// Keys are pressed at given times; showing a frame (or only the slowShow-th, from 0)
// takes showCost on the clock.
class FakeScreen : public PlaybackScreen {
  public:
    FakeScreen(FakeClock& clock, std::vector<std::pair<long long, int>> keys,
               milliseconds showCost = milliseconds{0}, int slowShow = -1)
        : clock_(clock), keys_(std::move(keys)), showCost_(showCost), slowShow_(slowShow) {}

    bool TakeKeys(std::deque<int>& keys) override {
        while (next_ < keys_.size() && keys_[next_].first <= clock_.Elapsed()) {
            if (keys_[next_].second == kClose) return false;
            keys.push_back(keys_[next_++].second);
        }
        return true;
    }
    void Show(const Stereogram& picture) override {
        shown.push_back(
            {clock_.Elapsed(), picture.indexed.indices.Pixels()[0], picture.stats.points});
        if (slowShow_ < 0 || slowShow_ + 1 == static_cast<int>(shown.size())) {
            clock_.Advance(showCost_);
        }
    }
    void ShowAgain() override { ++shownAgain; }
    void SetColours(const image::Palette& shown) override { colours.push_back(shown); }
    void ShowState(const PlaybackState& state) override { states.push_back(state); }
    void ColourMapUnreadable() override { ++unreadableMaps; }

    // A "key" that closes the screen.
    static constexpr int kClose = -1;

    std::vector<Shown> shown;
    int shownAgain = 0;
    std::vector<image::Palette> colours;
    std::vector<PlaybackState> states;
    int unreadableMaps = 0;

  private:
    FakeClock& clock_;
    std::vector<std::pair<long long, int>> keys_;
    size_t next_ = 0;
    milliseconds showCost_;
    int slowShow_;
};

image::Palette PatternPalette() {
    image::Palette palette;
    palette.count = 2;
    palette.colours[0] = {10, 20, 30};
    palette.colours[1] = {200, 100, 50};
    return palette;
}

struct Played {
    std::vector<Shown> shown;
    PlaybackState last;
};

struct PaceCase {
    const char* name;
    FrameSpan span;
    int fps;
    double mu;
    std::vector<std::pair<long long, int>> keys;  // at ms
    std::vector<Shown> shown;
    bool endsPaused;
};

class PlaybackPacing : public testing::TestWithParam<PaceCase> {};

constexpr int E = kExtendedKey;

// Times are multiples of the player's 5 ms look at the keys, so that each key is
// taken at the very time given.
const PaceCase kPaceCases[] = {
    // One frame each 100 ms, round the span.
    {"PlaysRoundTheSpan",
     {5, 7},
     10,
     0.5,
     {{750, kEscapeKey}},
     {{0, 5, 500},
      {100, 6, 500},
      {200, 7, 500},
      {300, 5, 500},
      {400, 6, 500},
      {500, 7, 500},
      {600, 5, 500},
      {700, 6, 500}},
     false},
    // 25 frames a second: one each 40 ms.
    {"KeepsToItsRate",
     {0, 99},
     25,
     0.5,
     {{130, 'q'}},
     {{0, 0, 500}, {40, 1, 500}, {80, 2, 500}, {120, 3, 500}},
     false},
    // Space at 150 ms holds frame 2; at 420 it plays on, a whole period later.
    {"SpacePausesAndPlaysOn",
     {1, 4},
     10,
     0.5,
     {{150, ' '}, {420, ' '}, {650, 'Q'}},
     {{0, 1, 500}, {100, 2, 500}, {520, 3, 500}, {620, 4, 500}},
     false},
    // Right steps on at once and pauses.
    {"RightStepsOnAndPauses",
     {1, 4},
     10,
     0.5,
     {{150, E}, {150, kRightScan}, {500, kEscapeKey}},
     {{0, 1, 500}, {100, 2, 500}, {150, 3, 500}},
     true},
    // Left steps back round the span: from 1 to 4; then two at once, to 2.
    {"LeftStepsBackRoundTheSpan",
     {1, 4},
     10,
     0.5,
     {{50, E},
      {50, kLeftScan},
      {200, E},
      {200, kLeftScan},
      {200, E},
      {200, kLeftScan},
      {300, kEscapeKey}},
     {{0, 1, 500}, {50, 4, 500}, {200, 2, 500}},
     true},
    // An extended key's two codes may come apart: it takes effect with the second.
    {"WaitsForAnExtendedKeysSecondCode",
     {1, 4},
     10,
     0.5,
     {{150, E}, {160, kRightScan}, {300, kEscapeKey}},
     {{0, 1, 500}, {100, 2, 500}, {160, 3, 500}},
     true},
    // + makes the frame again, deeper, and playing goes on at its pace.
    {"PlusRemakesTheFrameDeeper",
     {1, 4},
     10,
     0.5,
     {{150, '+'}, {250, kEscapeKey}},
     {{0, 1, 500}, {100, 2, 500}, {150, 2, 550}, {200, 3, 550}},
     false},
    // = is + unshifted; the depth stops at 1.
    {"DepthStopsAtOne",
     {1, 4},
     10,
     0.98,
     {{50, '='}, {60, '+'}, {80, kEscapeKey}},
     {{0, 1, 980}, {50, 1, 1000}, {60, 1, 1000}},
     false},
    // - twice from 0.03: 0, not below.
    {"DepthStopsAtNought",
     {1, 4},
     10,
     0.03,
     {{50, '-'}, {50, '-'}, {80, kEscapeKey}},
     {{0, 1, 30}, {50, 1, 0}},
     false},
    // Closing the screen ends the play as Escape does.
    {"ClosingTheScreenEnds",
     {1, 4},
     10,
     0.5,
     {{250, FakeScreen::kClose}},
     {{0, 1, 500}, {100, 2, 500}, {200, 3, 500}},
     false},
    // Stepping while paused keeps it paused.
    {"StepsWhilePausedStayPaused",
     {1, 3},
     10,
     0.5,
     {{50, ' '},
      {300, E},
      {300, kRightScan},
      {400, E},
      {400, kRightScan},
      {500, E},
      {500, kRightScan},
      {900, kEscapeKey}},
     {{0, 1, 500}, {300, 2, 500}, {400, 3, 500}, {500, 1, 500}},
     true},
};

TEST_P(PlaybackPacing, ShowsEachFrameAtItsTime) {
    const PaceCase& c = GetParam();
    FakeClock clock;
    FakeFrames frames(c.mu);
    FakeScreen screen(clock, c.keys);
    Recolouring palette(PatternPalette(), "no-such.map", 1);
    Playback(frames, palette, screen, clock, c.span, c.fps).Play();
    EXPECT_EQ(screen.shown, c.shown);
    ASSERT_FALSE(screen.states.empty());
    const PlaybackState& last = screen.states.back();
    EXPECT_EQ(last.paused, c.endsPaused);
    EXPECT_EQ(last.frame, c.shown.back().frame);
    EXPECT_EQ(std::lround(last.depthOfField * 1000), c.shown.back().depthMilli);
    EXPECT_EQ(last.span.first, c.span.first);
    EXPECT_EQ(last.span.last, c.span.last);
}

INSTANTIATE_TEST_SUITE_P(Keys, PlaybackPacing, testing::ValuesIn(kPaceCases),
                         [](const testing::TestParamInfo<PaceCase>& info) {
                             return std::string(info.param.name);
                         });

// At 10 frames a second one show takes 250 ms: the frame stays up a whole period once
// shown, and the next ones follow at the rate from there, none in a hurry to make up
// for lost time. The first frame's period starts once it is up; a frame made again
// at a new depth (+ at 150 ms) is held as long as any.
TEST(Playback, ASlowFrameDelaysTheNextOnes) {
    struct Slow {
        int show;
        std::vector<std::pair<long long, int>> keys;
        std::vector<Shown> shown;
    };
    const Slow cases[] = {
        {1, {}, {{0, 1, 500}, {100, 2, 500}, {450, 3, 500}, {550, 4, 500}, {650, 5, 500}}},
        {0, {}, {{0, 1, 500}, {350, 2, 500}, {450, 3, 500}}},
        {2,
         {{150, '+'}},
         {{0, 1, 500}, {100, 2, 500}, {150, 2, 550}, {500, 3, 550}, {600, 4, 550}}},
    };
    for (const Slow& slow : cases) {
        std::vector<std::pair<long long, int>> keys = slow.keys;
        keys.emplace_back(slow.shown.back().ms + 50, kEscapeKey);
        FakeClock clock;
        FakeFrames frames(0.5);
        FakeScreen screen(clock, keys, milliseconds{250}, slow.show);
        Recolouring palette(PatternPalette(), "no-such.map", 1);
        Playback(frames, palette, screen, clock, {1, 9}, 10).Play();
        EXPECT_EQ(screen.shown, slow.shown) << "show " << slow.show << " slow";
    }
}

// The recolouring keys set the screen's colours and the frames', and show the frame
// again without making it: O the pattern's own, all 256 entries on the screen and as
// many as the pattern has for the frames; M with an unreadable map keeps the colours
// and says so.
TEST(Playback, RecolouringKeysShowTheFrameAgainInNewColours) {
    FakeClock clock;
    FakeFrames frames(0.5);
    FakeScreen screen(clock, {{50, 'm'}, {60, 'O'}, {80, kEscapeKey}});
    image::Palette pattern = PatternPalette();
    pattern.colours[7] = {1, 2, 3};  // past the count: shown, but no frame's colour
    Recolouring palette(pattern, "no-such.map", 1);
    Playback(frames, palette, screen, clock, {1, 4}, 10).Play();

    EXPECT_EQ(screen.shown, (std::vector<Shown>{{0, 1, 500}}));
    EXPECT_EQ(screen.shownAgain, 2);
    EXPECT_EQ(screen.unreadableMaps, 1);
    image::Palette allEntries = pattern;
    allEntries.count = 256;
    EXPECT_EQ(screen.colours, (std::vector<image::Palette>{allEntries, allEntries, allEntries}));
    image::Palette frameColours = PatternPalette();
    EXPECT_EQ(frames.colours_, (std::vector<image::Palette>{frameColours, frameColours}));
}

// A random palette's key gives the screen a new palette, all 256 entries; the frames
// get as many as the pattern has of it.
TEST(Playback, ARandomPaletteKeyRecoloursScreenAndFrames) {
    FakeClock clock;
    FakeFrames frames(0.5);
    FakeScreen screen(clock, {{50, '3'}, {80, kEscapeKey}});
    Recolouring palette(PatternPalette(), "no-such.map", 1);
    Playback(frames, palette, screen, clock, {1, 4}, 10).Play();
    ASSERT_EQ(screen.colours.size(), 2u);
    EXPECT_EQ(screen.colours[1].count, 256);
    EXPECT_NE(screen.colours[1], screen.colours[0]);
    ASSERT_EQ(frames.colours_.size(), 1u);
    EXPECT_EQ(frames.colours_[0].count, 2);
    EXPECT_EQ(frames.colours_[0].colours[1], screen.colours[1].colours[1]);
    EXPECT_EQ(screen.shownAgain, 1);
}

// Flat out: the frames round the span, each as soon as the last was shown, and the
// time they took on the clock; a key to quit ends it with nothing.
TEST(Playback, FlatOutShowsFramesAsFastAsTheyCome) {
    FakeClock clock;
    FakeFrames frames(0.5);
    FakeScreen screen(clock, {}, milliseconds{30});
    Recolouring palette(PatternPalette(), "no-such.map", 1);
    const auto took = Playback(frames, palette, screen, clock, {1, 3}, 10).PlayFlatOut(5);
    ASSERT_TRUE(took);
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(*took).count(), 150);
    EXPECT_EQ(
        screen.shown,
        (std::vector<Shown>{{0, 1, 500}, {30, 2, 500}, {60, 3, 500}, {90, 1, 500}, {120, 2, 500}}));

    FakeClock quitClock;
    FakeScreen quitting(quitClock, {{60, 'q'}}, milliseconds{30});
    EXPECT_FALSE(Playback(frames, palette, quitting, quitClock, {1, 3}, 10).PlayFlatOut(5));
    EXPECT_EQ(quitting.shown.size(), 2u);
}

}  // namespace
}  // namespace molvex::stereo
