#include "engine/row_synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "tests/test_support.h"
#include "tests/worked_example.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

using Row = std::vector<int>;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    return std::vector<uint8_t>(values.begin(), values.end());
}

void LoadRowBuffer(const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), rowBuffer.begin());
}

Row OutputRow(int width) {
    return Row(rowBuffer.begin(), rowBuffer.begin() + width);
}

// One row through the synthesis as a hide run drives it: the pattern row in
// rowBuffer, the fill, the depth row in rowBuffer, the synthesis.
Row Synthesize(const SynthesisParams& params, const std::vector<uint8_t>& pattern,
               const std::vector<uint8_t>& depth) {
    SynthesisRows rows;
    EXPECT_TRUE(rows.Prepare(params));
    LoadRowBuffer(pattern);
    rows.FillLinkRow();
    LoadRowBuffer(depth);
    rows.SynthesizeRow(0, false);
    return OutputRow(params.width);
}

std::vector<uint8_t> CountingPattern(int width, int first = 0) {
    std::vector<uint8_t> pattern(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        pattern[static_cast<size_t>(i)] = static_cast<uint8_t>(first + i);
    return pattern;
}

// The 16-pixel row of eight-wide repeats, depth 2 at x = 6..9, used by several cases.
SynthesisParams SixteenWide(Symmetry symmetry, bool invert = false) {
    return SynthesisParams{.width = 16,
                           .repeat = 8,
                           .patternWidth = 8,
                           .zScale = 1.0,
                           .invert = invert,
                           .symmetry = symmetry};
}

struct RowCase {
    const char* name;
    SynthesisParams params;
    std::vector<uint8_t> depth;
    Row expected;
};
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class HandWorkedRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(HandWorkedRows, GiveTheWorkedOutOutput) {
    const RowCase& c = GetParam();
    EXPECT_EQ(Synthesize(c.params, CountingPattern(c.params.patternWidth), c.depth), c.expected);
}

const Row kFlatSixteen = {4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3};

// The worked example flat and raised, then cases beyond it.
std::vector<RowCase> HandWorkedCases() {
    std::vector<RowCase> cases = {
        RowCase{"FlatLtr", SixteenWide(Symmetry::kLeftToRight), std::vector<uint8_t>(16, 0),
                kFlatSixteen},
        RowCase{"FlatRtl", SixteenWide(Symmetry::kRightToLeft), std::vector<uint8_t>(16, 0),
                kFlatSixteen},
        RowCase{"FlatSymm", SixteenWide(Symmetry::kSymmetric), std::vector<uint8_t>(16, 0),
                kFlatSixteen},
        // Depth 10 (byte 5 at zScale 2) is more than the repeat: the left-to-right
        // copy goes left of its source, the right-to-left one right of it.
        RowCase{"DeeperThanRepeatLtr",
                {.width = 16,
                 .repeat = 8,
                 .patternWidth = 8,
                 .zScale = 2.0,
                 .symmetry = Symmetry::kLeftToRight},
                Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}),
                {4, 5, 6, 7, 2, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}},
        RowCase{"DeeperThanRepeatRtl",
                {.width = 16,
                 .repeat = 8,
                 .patternWidth = 8,
                 .zScale = 2.0,
                 .symmetry = Symmetry::kRightToLeft},
                Bytes({0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                {4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 5, 0, 1, 2, 3}},
        // Odd width: the centre is 8, and the centre's odd depth 3 gives h = 1, so
        // the forward pass starts at 9 and the backward pass at 7.
        RowCase{"SymmOddWidthOddCentreDepth",
                {.width = 17,
                 .repeat = 8,
                 .patternWidth = 8,
                 .zScale = 1.0,
                 .symmetry = Symmetry::kSymmetric},
                Bytes({0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0}),
                {4, 5, 6, 7, 0, 1, 7, 3, 4, 5, 1, 7, 0, 1, 2, 3, 4}},
        // Inverted centre depth -5 gives h = -2 (toward zero): the forward pass
        // starts at 6 and leaves x = 5 (depth -3) to the backward pass, whose copy
        // lands outside the read-out. Rounding down would copy it into x = 12.
        RowCase{"SymmInvertedOddCentreDepth", SixteenWide(Symmetry::kSymmetric, true),
                Bytes({0, 0, 0, 0, 0, 3, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}), kFlatSixteen},
        // A centre depth of -510 on a 16-wide row puts both pass starts outside the
        // row; both passes then cover the whole row (copies to unread positions).
        RowCase{"SymmInvertedDeepCentreOnNarrowRow",
                {.width = 16,
                 .repeat = 8,
                 .patternWidth = 8,
                 .zScale = 2.0,
                 .invert = true,
                 .symmetry = Symmetry::kSymmetric},
                std::vector<uint8_t>(16, 255),
                kFlatSixteen},
    };
    for (const test::WorkedRow& worked : test::kWorkedRows) {
        static constexpr const char* kNames[2][3] = {{"BumpLtr", "BumpSymm", "BumpRtl"},
                                                     {"InvertLtr", "InvertSymm", "InvertRtl"}};
        cases.push_back(RowCase{kNames[worked.invert][static_cast<int>(worked.symmetry)],
                                SixteenWide(worked.symmetry, worked.invert), test::kExampleDepthRow,
                                Row(worked.row.begin(), worked.row.end())});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RowSynthesis, HandWorkedRows, ::testing::ValuesIn(HandWorkedCases()),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                             return std::string(info.param.name);
                         });

// Reference form of a flat row: the pattern shifted by half a repeat one way or
// the other.
Row ShiftedPattern(const std::vector<uint8_t>& pattern, int width, int shift) {
    const int period = static_cast<int>(pattern.size());
    Row row;
    for (int x = 0; x < width; ++x)
        row.push_back(pattern[static_cast<size_t>(((x + shift) % period + period) % period)]);
    return row;
}

TEST(RowSynthesis, FlatRowIsThePatternShiftedByHalfARepeat) {
    const int width = 21;
    for (int repeat : {7, 8}) {
        SCOPED_TRACE(repeat);
        const auto pattern = CountingPattern(repeat, 10);
        const int half = repeat / 2;
        // Depth bytes that zScale 0 flattens.
        std::vector<uint8_t> depth(width);
        for (int x = 0; x < width; ++x)
            depth[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 37);
        SynthesisParams params{
            .width = width, .repeat = repeat, .patternWidth = repeat, .zScale = 0};

        params.symmetry = Symmetry::kLeftToRight;
        const Row ltr = Synthesize(params, pattern, depth);
        EXPECT_EQ(ltr, ShiftedPattern(pattern, width, half));
        params.symmetry = Symmetry::kRightToLeft;
        const Row rtl = Synthesize(params, pattern, depth);
        EXPECT_EQ(rtl, ShiftedPattern(pattern, width, -half));
        EXPECT_EQ(ltr == rtl, repeat % 2 == 0);

        params.symmetry = Symmetry::kSymmetric;
        const Row symm = Synthesize(params, pattern, depth);
        const int centre = width / 2;
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(symm[static_cast<size_t>(x)],
                      x >= centre ? ltr[static_cast<size_t>(x)] : rtl[static_cast<size_t>(x)])
                << "x " << x;
        }
    }
}

TEST(RowSynthesis, PatternIndexUsesTruncatingQuotientAndModulusR) {
    SynthesisParams params{.width = 16, .repeat = 80, .patternWidth = 100};
    SynthesisRows rows;
    ASSERT_TRUE(rows.Prepare(params));
    LoadRowBuffer(CountingPattern(100));
    rows.FillLinkRow();
    // x = -1: q = -100/80 = -1 (not -2), i = 99 mod 80 = 19.
    const std::pair<int, int> expected[] = {{-80, 0}, {-3, 17}, {-1, 19}, {0, 20},
                                            {4, 25},  {15, 38}, {95, 58}};
    for (auto [x, index] : expected) EXPECT_EQ(rows.LinkAt(x), index) << "x " << x;
}

TEST(RowSynthesis, DepthRowRoundsTiesToEvenOnTheStoredZScale) {
    const auto depthBytes = Bytes({1, 2, 3, 5, 255, 0});
    for (bool invert : {false, true}) {
        SynthesisParams params{.width = 6,
                               .repeat = 4,
                               .patternWidth = 4,
                               .zScale = 0.5,
                               .invert = invert,
                               .symmetry = Symmetry::kLeftToRight};
        SynthesisRows rows;
        ASSERT_TRUE(rows.Prepare(params));
        rows.FillLinkRow();
        LoadRowBuffer(depthBytes);
        rows.SynthesizeRow(0, false);
        const int sign = invert ? -1 : 1;
        const int expected[] = {0, 1, 2, 2, 128, 0};
        for (int x = 0; x < 6; ++x) EXPECT_EQ(rows.DepthAt(x), sign * expected[x]) << "x " << x;
    }
}

TEST(RowSynthesis, DepthOf) {
    struct Case {
        int value;
        double zScale;
        int depth;
    };
    const Case cases[] = {
        {1, 0.5, 0},
        {2, 0.5, 1},
        {3, 0.5, 2},
        {5, 0.5, 2},
        {7, 0.5, 4},
        {255, 2, 510},
        {255, 0, 0},
        {9, 1, 9},
        {3, 1.5, 4},
        {5, 1.5, 8},
        // A double holding 0.7 makes byte 5 an exact tie (3.5) that goes to 4; the
        // stored 6-byte real lies below 0.7 and gives 3.
        {5, 0.7, 4},
        {5, ToReal48(0.7), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DepthOf(static_cast<uint8_t>(c.value), c.zScale), c.depth)
            << c.value << " x " << c.zScale;
    }
}

TEST(RowSynthesis, ParseSymmetry) {
    EXPECT_EQ(ParseSymmetry("LTR"), Symmetry::kLeftToRight);
    EXPECT_EQ(ParseSymmetry("SYMM"), Symmetry::kSymmetric);
    EXPECT_EQ(ParseSymmetry("RTL"), Symmetry::kRightToLeft);
    EXPECT_EQ(ParseSymmetry(""), Symmetry::kLeftToRight);
}

// The widest rows, with repeats from 1 to the widest pattern rowBuffer holds and
// the deepest depths of both signs: every position read must have been filled
// (unfilled positions would read as 0, outside the pattern), and the sanitizer
// build reports any access outside the work rows.
TEST(RowSynthesis, WidestRowsStayInsideTheWorkRows) {
    struct Case {
        int repeat;
        bool invert;
    };
    const Case cases[] = {{4000, true}, {4000, false}, {4097, true},
                          {1, false},   {1, true},     {3, true}};
    for (const Case& c : cases) {
        for (Symmetry symmetry :
             {Symmetry::kLeftToRight, Symmetry::kSymmetric, Symmetry::kRightToLeft}) {
            SCOPED_TRACE(testing::Message() << "R " << c.repeat << " invert " << c.invert
                                            << " symmetry " << static_cast<int>(symmetry));
            SynthesisParams params{.width = 4096,
                                   .repeat = c.repeat,
                                   .patternWidth = c.repeat,
                                   .zScale = 2.0,
                                   .invert = c.invert,
                                   .symmetry = symmetry};
            std::vector<uint8_t> pattern(static_cast<size_t>(c.repeat));
            for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = i % 2 ? 7 : 9;
            std::vector<uint8_t> depth(4096);
            for (size_t x = 0; x < depth.size(); ++x)
                depth[x] = static_cast<uint8_t>(x % 3 ? 255 : x * 13);
            const Row out = Synthesize(params, pattern, depth);
            EXPECT_TRUE(
                std::all_of(out.begin(), out.end(), [](int v) { return v == 7 || v == 9; }));
        }
    }
}

TEST(RowSynthesis, RefusesRowsItCannotHold) {
    const SynthesisParams good{.width = 16, .repeat = 8, .patternWidth = 8};
    struct Case {
        const char* what;
        SynthesisParams params;
    };
    auto with = [&](auto change) {
        SynthesisParams p = good;
        change(p);
        return p;
    };
    const Case cases[] = {
        {"repeat 0", with([](SynthesisParams& p) { p.repeat = 0; })},
        {"repeat -8", with([](SynthesisParams& p) { p.repeat = -8; })},
        {"repeat above pattern", with([](SynthesisParams& p) { p.repeat = 9; })},
        {"repeat wider than rowBuffer",
         with([](SynthesisParams& p) { p.repeat = p.patternWidth = 4098; })},
        {"pattern beyond 16 bits", with([](SynthesisParams& p) { p.patternWidth = 40000; })},
        {"width 0", with([](SynthesisParams& p) { p.width = 0; })},
        {"width 4098", with([](SynthesisParams& p) { p.width = 4098; })},
        {"zScale above 2", with([](SynthesisParams& p) { p.zScale = 2.5; })},
        {"zScale below 0", with([](SynthesisParams& p) { p.zScale = -0.1; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SynthesisRows rows;
        ASSERT_TRUE(rows.Prepare(good));
        EXPECT_FALSE(rows.Prepare(c.params));
        // A refused run leaves rowBuffer as it was.
        LoadRowBuffer(std::vector<uint8_t>(16, 42));
        rows.FillLinkRow();
        rows.SynthesizeRow(0, false);
        EXPECT_EQ(OutputRow(16), Row(16, 42));
    }
}

TEST(RowSynthesis, DrawsEachOutputPixelOnItsScreenRow) {
    test::TempFolder folder;
    HeadlessPlatform platform;
    ResetProgramState();
    test::EnterGraphicsMode(2);
    ASSERT_TRUE(GraphicsActive());

    SynthesisRows rows;
    ASSERT_TRUE(rows.Prepare(SixteenWide(Symmetry::kSymmetric)));
    for (bool draw : {false, true}) {
        LoadRowBuffer(CountingPattern(8, 100));
        rows.FillLinkRow();
        LoadRowBuffer(test::kExampleDepthRow);
        rows.SynthesizeRow(draw ? 7 : 9, draw);
    }
    const Framebuffer& screen = ScreenBuffer();
    const Row expected = {104, 105, 106, 107, 106, 107, 102, 103,
                          104, 105, 106, 101, 100, 101, 102, 103};
    EXPECT_EQ(OutputRow(16), expected);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(screen.At(x, 7), expected[static_cast<size_t>(x)]) << "x " << x;
        EXPECT_EQ(screen.At(x, 9), 0) << "draw off, x " << x;
    }
    EXPECT_EQ(screen.At(16, 7), 0);
    CloseGraph();
}

}  // namespace
}  // namespace molvex
