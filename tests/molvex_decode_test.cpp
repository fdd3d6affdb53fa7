// molvex-decode as a user runs it: the built binary with arguments, its exit status,
// the line it prints, the depth picture it writes, and what it refuses. Stereograms
// come from the hand-made generator and from molvex-hide itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/picture_reader.h"
#include "image/picture_writers.h"
#include "tests/grey_png.h"
#include "tests/hand_made_stereograms.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

using test::RunBuilt;
using test::Slurp;
using test::ToolRun;

// Each test drives the built decoder through its command line and judges it by exit status, its
// two output streams and the files it leaves. The depth tests make a stereogram from a known map,
// decode it to depth.png and hold the result against that map with CompareDepth; the others feed
// it bad input or bad arguments and check that nothing is written. File names are relative, so a
// test that touches files makes its TempFolder before anything else. Status 0 means success, 1 a
// picture that could not be read, decoded or written, and 2 a wrong command line.
ToolRun Decode(const std::vector<std::string>& arguments) {
    return RunBuilt("molvex-decode", arguments);
}

// What the current folder holds.
std::vector<std::string> Entries() {
    // Compared before and after a refused run, so a leftover partial file shows up as well as a
    // missing one.
    return test::Entries(fs::current_path());
}

// ---- stereograms made by hand ----

constexpr int32_t kWidth = 400;
// The widest separation searched by default is half the picture's width, so the "16 and 200 px" in
// the refusal test follows from kWidth = 400 and has to change with it.
constexpr int32_t kHeight = 200;

// The file's extension picks the writer; crossEyed picks the separations, the pattern and the
// extra option.
struct HandMadeCase {
    std::string file;
    bool crossEyed;
    std::string printed;  // the line, matched as a pattern
};

TEST(MolvexDecode, GivesTheDepthOfHandMadePictures) {
    const test::TempFolder folder;
    const test::DepthMap sphere = test::Sphere(kWidth, kHeight);
    const HandMadeCase cases[] = {
        {"sphere.png", false,
         R"(far separation 80\.0 px, near 6[0-2]\.\d px, matched 9\d\.\d% of pixels)"},
        {"sphere.bmp", false,
         R"(far separation 80\.0 px, near 6[0-2]\.\d px, matched 9\d\.\d% of pixels)"},
        {"crossed.png", true,
         R"(far separation 60\.0 px, near (79|80)\.\d px, matched 9\d\.\d% of pixels)"},
    };
    for (const HandMadeCase& c : cases) {
        SCOPED_TRACE(c.file);
        // The far separation comes first, then the near one. For parallel viewing the separation
        // shrinks towards the viewer, 80 to 60; for crossed eyes it grows, 60 to 80, which is why
        // the printed near figure is the larger one there.
        const image::RgbImage picture =
            c.crossEyed ? test::HandMadeStereogram(sphere, 60, 80, test::RandomDot)
                        : test::HandMadeStereogram(sphere, 80, 60, test::Texture);
        // A name with another ending than .png gets BMP bytes, whatever it says.
        if (c.file.ends_with(".png")) {
            image::WritePng(c.file, picture);
        } else {
            image::WriteBmp(c.file, picture);
        }
        std::vector<std::string> arguments = {c.file, "depth.png"};
        if (c.crossEyed) arguments.insert(arguments.begin(), "--cross-eyed");
        const ToolRun run = Decode(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // The figures are for people, on standard error; standard output stays empty.
        EXPECT_EQ(run.out, "");
        // regex_match must cover the whole of standard error, so a second line or a missing
        // newline fails too.
        EXPECT_TRUE(std::regex_match(run.err, std::regex(c.printed + "\n"))) << run.err;
        const image::GreyImage depth = test::ReadGreyPng("depth.png");
        // The sizes are asserted, not just expected, because the comparison with the map makes
        // sense only between pictures of equal size.
        ASSERT_EQ(depth.Width(), kWidth);
        ASSERT_EQ(depth.Height(), kHeight);
        const test::Agreement agreement = test::CompareDepth(depth, sphere, 80);
        EXPECT_GT(agreement.slope, 0);
        EXPECT_GE(agreement.closeShare, 0.95);
        // Without this, a later run that wrote nothing could pass on the picture of the case
        // before.
        fs::remove("depth.png");
    }
}

// ---- molvex-hide's own pictures ----

// The depth molvex-hide puts at each column of a picture of repeat R. Left to right,
// depth-map column x ties output x - R/2 to x + R/2 - d, so the pair's middle, where
// the decoder puts it, is x - ceil(d/2). Symmetric pictures are built so from the
// middle rightwards and mirrored leftwards: there x ties x - R/2 + d to x + R/2, with
// its middle at x + floor(d/2). Columns no pair is centred on are unknown. Depths are
// scaled to 0..1 by the largest.
test::DepthMap HiddenDepth(const std::string& depthFile, bool symmetric) {
    image::PictureReader reader(depthFile);
    const int32_t width = reader.Info().width, height = reader.Info().height;
    // NAN marks the columns no pair is centred on. Where depth falls from 2 at x = 100 to 0 at x =
    // 101, the middles are 99 and 101, and column 100 stays unknown.
    test::DepthMap expected(width, height, NAN);
    std::vector<uint16_t> rgb(3 * static_cast<size_t>(width));
    std::vector<uint8_t> indices(static_cast<size_t>(width));
    float largest = 0;
    for (int32_t y = 0; y < height; ++y) {
        reader.ReadRow(rgb.data(), indices.data());
        for (int32_t x = 0; x < width; ++x) {
            // The palette index itself, not the colour, is the depth in pixels of separation.
            const int32_t d = indices[x];
            const bool mirrored = symmetric && x < width / 2;
            // With R = 128, x = 100 and d = 5, left to right ties 36 to 159, whose middle 97.5 is
            // taken as 97 = 100 - 3; mirrored, 41 to 164 gives 102 = 100 + 2. The two roundings
            // differ, so the halves cannot share one formula.
            const int32_t middle = mirrored ? x + d / 2 : x - (d + 1) / 2;
            // Two columns can share a middle where depth rises: d = 0 at x = 100 and d = 2 at x =
            // 101 both land on 100, and the later column wins.
            if (middle >= 0 && middle < width) expected.At(middle, y) = static_cast<float>(d);
            largest = std::max(largest, static_cast<float>(d));
        }
    }
    // Unknown columns stay NAN through the division. The map needs at least one depth above 0, or
    // this would divide 0 by 0.
    for (float& depth : expected.Pixels()) depth /= largest;
    return expected;
}

TEST(MolvexDecode, GivesTheDepthMolvexHideHid) {
    const test::TempFolder folder;
    // Puts TORUS.BMP and PT1.BMP, the map and the pattern used below, into the current folder.
    ASSERT_EQ(RunBuilt("make_sample", {"."}).status, 0);
    struct Hidden {
        std::string output;
        std::string symmetry;
    };
    for (const Hidden& hidden :
         {Hidden{"ltr.png", "ltr"}, Hidden{"ltr.bmp", "ltr"}, Hidden{"symm.png", "symm"}}) {
        SCOPED_TRACE(hidden.output);
        // PT1.BMP is 128 px wide, the repeat by default.
        const ToolRun hide =
            RunBuilt("molvex-hide", {"--symmetry=" + hidden.symmetry, "--no-caption", "--seed=1",
                                     "TORUS.BMP", "PT1.BMP", hidden.output});
        ASSERT_EQ(hide.status, 0) << hide.err;
        const ToolRun run = Decode({hidden.output, "depth.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        // Only the far plane is pinned, as it equals the repeat.
        EXPECT_TRUE(std::regex_search(run.err, std::regex(R"(^far separation 128\.0 px, )")))
            << run.out;
        const image::GreyImage depth = test::ReadGreyPng("depth.png");
        const test::Agreement agreement =
            test::CompareDepth(depth, HiddenDepth("TORUS.BMP", hidden.symmetry == "symm"), 128);
        EXPECT_GT(agreement.slope, 0);
        EXPECT_GE(agreement.closeShare, 0.95);
    }
}

// ---- refusals ----

struct Refusal {
    std::string file;
    // Is given the file's name; it may make nothing, as for missing.png.
    std::function<void(const std::string&)> make;
    std::string message;  // after "molvex-decode: FILE: "; empty: any
};

// A bare 54-byte header that promises 100000 x 100000 pixels of 3 bytes, 30 GB, with no pixel data
// behind it. The reader has to turn it down without trying to hold such a picture.
std::vector<uint8_t> HugeBitmapHeader() {
    std::vector<uint8_t> bytes(54, 0);
    // Little-endian, as BMP wants: 100000 = 0x186A0 is stored as A0 86 01 00.
    const auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put(2, 54);
    // Pixel data would start after the 14-byte file header and the 40-byte info header.
    put(10, 54);
    put(14, 40);
    put(18, 100000);  // width
    put(22, 100000);  // height
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

TEST(MolvexDecode, RefusesWhatHoldsNoAnswer) {
    const test::TempFolder folder;
    const Refusal refusals[] = {
        {"photo.png",
         [](const std::string& f) { image::WritePng(f, test::SmoothNoise(kWidth, kHeight, 3)); },
         "no repeating pattern between 16 and 200 px"},
        {"flat.bmp",
         [](const std::string& f) {
             // A single colour matches itself equally well at every shift, so no separation stands
             // out.
             image::WriteBmp(f, image::RgbImage(300, 100, {40, 90, 160}));
         },
         "no repeating pattern between 16 and 150 px"},
        {"narrow.png", [](const std::string& f) { image::WritePng(f, image::RgbImage(31, 50)); },
         "the picture is 31 px wide, narrower than twice the smallest separation (16 px)"},
        {"junk.png",
         [&](const std::string& f) { folder.Write(f, std::string("not a picture at all")); }, ""},
        {"missing.png", [](const std::string&) {}, ""},
        {"huge.bmp", [&](const std::string& f) { folder.Write(f, HugeBitmapHeader()); }, ""},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.file);
        refusal.make(refusal.file);
        // An output already there stays as it was.
        folder.Write("depth.png", std::string("old"));
        // Taken once the input and the old output are in place, so any difference afterwards is
        // the decoder's doing.
        const std::vector<std::string> before = Entries();
        const ToolRun run = Decode({refusal.file, "depth.png"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        const std::string prefix = "molvex-decode: " + refusal.file + ": ";
        EXPECT_TRUE(run.err.starts_with(prefix)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // An empty message leaves the wording open; the prefix and the single line are still
        // checked.
        if (!refusal.message.empty()) {
            EXPECT_EQ(run.err, prefix + refusal.message + "\n");
        }
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(Slurp("depth.png"), "old");
        // For missing.png there is nothing to remove, which fs::remove reports by returning false,
        // not by throwing.
        fs::remove(refusal.file);
    }
}

// The stereogram itself decodes, so only the writing can fail, and the message has to name the
// output rather than the input.
TEST(MolvexDecode, ReportsAnOutputItCannotWrite) {
    const test::TempFolder folder;
    image::WritePng("sphere.png", test::HandMadeStereogram(test::Sphere(kWidth, kHeight), 80, 60,
                                                           test::RandomDot));
    const ToolRun run = Decode({"sphere.png", "no-such-folder/depth.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("molvex-decode: no-such-folder/depth.png: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(MolvexDecode, UsageErrors) {
    const test::TempFolder folder;
    image::WritePng("sphere.png", test::HandMadeStereogram(test::Sphere(kWidth, kHeight), 80, 60,
                                                           test::RandomDot));
    // sphere.png is a valid stereogram, so the arguments are the only ground for refusal. The
    // lines cover operand counts, unknown options, values out of range or not numbers, a minimum
    // above the maximum, a value given to a plain switch and an option left without its value.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"sphere.png"},
        {"sphere.png", "a.png", "b.png"},
        {"--bogus", "sphere.png", "a.png"},
        {"-x", "sphere.png", "a.png"},
        {"--threads=0", "sphere.png", "a.png"},
        {"--threads", "many", "sphere.png", "a.png"},
        {"--min-separation=abc", "sphere.png", "a.png"},
        {"--max-separation=1", "sphere.png", "a.png"},
        {"--min-separation=50", "--max-separation=40", "sphere.png", "a.png"},
        {"--cross-eyed=yes", "sphere.png", "a.png"},
        {"sphere.png", "a.png", "--threads"},
    };
    for (const std::vector<std::string>& line : lines) {
        std::string shown;
        for (const std::string& argument : line) shown += argument + " ";
        SCOPED_TRACE(shown);
        const ToolRun run = Decode(line);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(std::regex_match(
            run.err, std::regex("molvex-decode: [^\n]+\nTry 'molvex-decode --help' for more "
                                "information\\.\n")))
            << run.err;
        // a.png is the output in most lines, so its absence shows that the arguments were refused
        // before any picture was written.
        EXPECT_FALSE(fs::exists("a.png"));
    }
}

TEST(MolvexDecode, HelpAndVersion) {
    const ToolRun help = Decode({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: molvex-decode [OPTION]... STEREOGRAM OUTPUT\n"));
    for (const char* option :
         {"--min-separation", "--max-separation", "--cross-eyed", "--threads"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const ToolRun version = Decode({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "molvex-decode (MOLVEX) 2.0\n");
}

// The options reach the decoder: a forced range is printed as given, and --threads
// changes nothing in the picture.
TEST(MolvexDecode, OptionsReachTheDecoder) {
    const test::TempFolder folder;
    image::WritePng("sphere.png", test::HandMadeStereogram(test::Sphere(kWidth, kHeight), 80, 60,
                                                           test::RandomDot));
    // Detection would find about 80 and 60 px here, so 85.5 and 55.0 can only come from the
    // options. One value follows as its own argument and the other after "=", so both spellings
    // are tried.
    const ToolRun forced =
        Decode({"--min-separation", "55", "--max-separation=85.5", "sphere.png", "forced.png"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(forced.err.starts_with("far separation 85.5 px, near 55.0 px, matched "))
        << forced.err;
    const ToolRun one = Decode({"--threads=1", "sphere.png", "one.png"});
    const ToolRun many = Decode({"--threads", "5", "sphere.png", "many.png"});
    // Checked first, since two runs that failed alike could also print the same text.
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(many.status, 0);
    // The printed line includes the matched share, so the count of matched pixels must not depend
    // on how the work is split either.
    EXPECT_EQ(one.err, many.err);
    EXPECT_EQ(Slurp("one.png"), Slurp("many.png"));
}

}  // namespace
}  // namespace molvex
