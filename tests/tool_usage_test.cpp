// The tools as a newcomer meets them: each line that cannot be meant as typed is
// refused before anything is written, in one line that says what to give instead;
// what a name says a file holds is what it holds; the helpers answer --help.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/picture_writers.h"
#include "tests/hand_made_stereograms.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::RunBuilt;
using test::Slurp;
using test::ToolRun;

// A 16-bit grey depth map, which gets the constrained method; an 8-bit bitmap of
// index 5 everywhere, which gets the classic one; and a 40-pixel-wide pattern.
void WriteInputs(const test::TempFolder& folder) {
    test::PngFixture grey = test::MakePng(60, 20, PNG_COLOR_TYPE_GRAY, 16);
    for (int i = 0; i < 60 * 20; ++i) grey.samples.push_back(static_cast<uint16_t>(i * 53));
    folder.Write("grey.png", test::EncodePng(grey));
    folder.Write("indexed.bmp", test::SimpleBitmap(60, 20, 5));
    folder.Write("pattern.bmp", test::SimpleBitmap(40, 20, 1));
}

std::string Usage(const std::string& program, const std::string& reason) {
    return program + ": " + reason + "\nTry '" + program + " --help' for more information.\n";
}

TEST(ToolUsage, LinesThatCannotBeMeantAsTypedAreRefusedWithStatus2) {
    const test::TempFolder folder;
    WriteInputs(folder);
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::string classicWanted =
        " is for the classic method, but grey.png is a continuous depth map, which gets the "
        "constrained one; give --method=classic to use it";
    const std::string constrainedWanted =
        " is for the constrained method, but indexed.bmp is an indexed depth image, which gets "
        "the classic one; give --method=constrained to use it";
    const std::string nearBlack =
        " (the constrained method turns its depth round with --near=black)";
    const std::vector<Case> cases = {
        // An option of one method never switches a depth image to it.
        {"molvex-hide",
         {"--symmetry=ltr", "--z-scale=0.8", "grey.png", "pattern.bmp", "out.png"},
         "--symmetry" + classicWanted},
        {"molvex-hide",
         {"--no-caption", "grey.png", "pattern.bmp", "out.png"},
         "--no-caption" + classicWanted},
        {"molvex-hide",
         {"--invert", "grey.png", "pattern.bmp", "out.png"},
         "--invert" + classicWanted + nearBlack},
        {"molvex-hide",
         {"--method=constrained", "--invert", "grey.png", "pattern.bmp", "out.png"},
         "--invert is for the classic method, not --method=constrained" + nearBlack},
        {"molvex-hide",
         {"--oversample=4", "indexed.bmp", "pattern.bmp", "out.png"},
         "--oversample" + constrainedWanted},
        {"molvex-hide",
         {"indexed.bmp", "dots:8", "out.png"},
         "a dots:N pattern" + constrainedWanted},
        {"molvex-hide",
         {"--repeat=37.5", "indexed.bmp", "pattern.bmp", "out.png"},
         "--repeat=37.5 (a fraction of a pixel)" + constrainedWanted},
        // A batch is refused whole when one of its depth images gets the other method.
        {"molvex-hide",
         {"--z-scale=0.5", "--out-dir", "out", "pattern.bmp", "indexed.bmp", "grey.png"},
         "--z-scale" + classicWanted},
        // Names that say no format the tool writes.
        {"molvex-hide",
         {"indexed.bmp", "pattern.bmp", "out.jpg"},
         "'out.jpg' names no format written here: end it in .png (PNG) or .bmp (bitmap)"},
        {"molvex-hide",
         {"indexed.bmp", "pattern.bmp", "out"},
         "'out' names no format written here: end it in .png (PNG) or .bmp (bitmap)"},
        {"molvex-hide",
         {"--format=bmp", "indexed.bmp", "pattern.bmp", "out.png"},
         "--format is for --out-dir and an OUTPUT of -; a file's own name gives its format"},
        {"molvex-hide",
         {"--format=gif", "--out-dir=out", "pattern.bmp", "indexed.bmp"},
         "--format wants png or bmp, not 'gif'"},
        {"molvex-decode",
         {"indexed.bmp", "out.pgm"},
         "'out.pgm' names no format written here: end it in .png (PNG) or .bmp (bitmap)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + test::Joined(c.arguments));
        const ToolRun run = RunBuilt(c.program, c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, Usage(c.program, c.reason));
        EXPECT_EQ(test::Entries("."),
                  (std::vector<std::string>{"grey.png", "indexed.bmp", "pattern.bmp"}));
    }
    // The options of the method a depth image gets by its kind need no --method.
    for (const std::string option : {"--repeat=37.5", "--oversample=2", "--near=black"}) {
        const ToolRun run = RunBuilt("molvex-hide", {option, "grey.png", "pattern.bmp", "c.png"});
        EXPECT_EQ(run.status, 0) << option << ": " << run.err;
    }
    const ToolRun classic =
        RunBuilt("molvex-hide", {"--z-scale=2", "indexed.bmp", "pattern.bmp", "c.png"});
    EXPECT_EQ(classic.status, 0) << classic.err;
}

// Index d at z-scale 1 shifts a pixel by d; the repeat is the pattern's width, 40.
// A shift of 40 or more draws nothing that fuses, and says so without --report; 39
// is still a picture.
TEST(ToolUsage, ClassicShiftsPastTheRepeatWarnWithoutAReport) {
    const test::TempFolder folder;
    WriteInputs(folder);
    struct Case {
        uint8_t depth;
        std::string zScale;
        std::string warning;
    };
    const std::string tail =
        ": the picture cannot be seen in depth (lower --z-scale, or use --method=constrained for "
        "a continuous depth map)\n";
    const std::vector<Case> cases = {
        {39, "1", ""},
        {40, "1",
         "molvex-hide: out.bmp: warning: depths shift pixels by up to 40.0 px, not less than "
         "the repeat width of 40.0 px" +
             tail},
        {100, "0.5",
         "molvex-hide: out.bmp: warning: depths shift pixels by up to 50.0 px, not less than "
         "the repeat width of 40.0 px" +
             tail},
        {100, "0.3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " at " + c.zScale);
        folder.Write("deep.bmp", test::SimpleBitmap(60, 20, c.depth));
        const ToolRun run = RunBuilt(
            "molvex-hide", {"--z-scale=" + c.zScale, "deep.bmp", "pattern.bmp", "out.bmp"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.warning);
        EXPECT_TRUE(folder.Exists("out.bmp"));
    }
    // A continuous map by the classic method, its luminance as shifts: the same.
    const ToolRun grey =
        RunBuilt("molvex-hide", {"--method=classic", "grey.png", "pattern.bmp", "out.bmp"});
    EXPECT_EQ(grey.status, 0);
    EXPECT_NE(grey.err.find("out.bmp: warning: depths shift pixels"), std::string::npos)
        << grey.err;
}

bool HoldsPng(const std::string& name) {
    return Slurp(name).starts_with("\x89PNG\r\n\x1a\n");
}
bool HoldsBitmap(const std::string& name) {
    return Slurp(name).starts_with("BM");
}

// The bytes are the format the name ends in, in any case; a batch names each output
// with the extension of what it holds.
TEST(ToolUsage, EachOutputHoldsTheFormatItsNameSays) {
    const test::TempFolder folder;
    WriteInputs(folder);
    for (const std::string& depth : {std::string("indexed.bmp"), std::string("grey.png")}) {
        SCOPED_TRACE(depth);
        for (const std::string name : {"a.png", "b.PNG", "c.bmp", "d.Bmp"}) {
            ASSERT_EQ(RunBuilt("molvex-hide", {depth, "pattern.bmp", name}).status, 0) << name;
        }
        EXPECT_TRUE(HoldsPng("a.png"));
        EXPECT_TRUE(HoldsPng("b.PNG"));
        EXPECT_TRUE(HoldsBitmap("c.bmp"));
        EXPECT_TRUE(HoldsBitmap("d.Bmp"));
    }
    ASSERT_EQ(RunBuilt("molvex-hide", {"--out-dir=pngs", "pattern.bmp", "indexed.bmp", "grey.png"})
                  .status,
              0);
    EXPECT_EQ(test::Entries("pngs"), (std::vector<std::string>{"grey.png", "indexed.png"}));
    EXPECT_TRUE(HoldsPng("pngs/indexed.png"));
    ASSERT_EQ(RunBuilt("molvex-hide",
                       {"--out-dir=bmps", "--format=BMP", "pattern.bmp", "indexed.bmp", "grey.png"})
                  .status,
              0);
    EXPECT_EQ(test::Entries("bmps"), (std::vector<std::string>{"grey.bmp", "indexed.bmp"}));
    EXPECT_TRUE(HoldsBitmap("bmps/grey.bmp"));

    // The decoded depth as a bitmap: the same grey levels as the PNG, through a grey
    // palette (entry i is i, i, i) behind the 54 bytes of headers.
    image::WritePng("sphere.png",
                    test::HandMadeStereogram(test::Sphere(200, 60), 50, 40, test::RandomDot));
    ASSERT_EQ(RunBuilt("molvex-decode", {"sphere.png", "depth.png"}).status, 0);
    ASSERT_EQ(RunBuilt("molvex-decode", {"sphere.png", "depth.BMP"}).status, 0);
    EXPECT_TRUE(HoldsPng("depth.png"));
    const std::string bitmap = Slurp("depth.BMP");
    ASSERT_TRUE(HoldsBitmap("depth.BMP"));
    ASSERT_EQ(bitmap.size(), 54u + 1024u + 200u * 60u);
    for (int i : {0, 17, 255}) {
        EXPECT_EQ(bitmap.substr(54 + 4 * i, 3), std::string(3, static_cast<char>(i)));
    }
    const test::DecodedPng png = test::DecodePng("depth.png");
    const std::vector<std::vector<uint8_t>> rows = test::RowsOf(png);
    for (int y = 0; y < 60; ++y) {
        // Bitmap rows are stored bottom up; 200 is a multiple of 4, so no padding.
        const std::string stored = bitmap.substr(1078 + static_cast<size_t>(59 - y) * 200, 200);
        ASSERT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), rows[y]) << y;
    }
}

TEST(ToolUsage, HelpersAnswerHelpAndMakeTheirFolder) {
    const test::TempFolder folder;
    for (const std::string program : {"make_sample", "molvex-hide-fixtures"}) {
        SCOPED_TRACE(program);
        const ToolRun help = RunBuilt(program, {"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with("Usage: " + program + " ")) << help.out;
        EXPECT_EQ(help.err, "");
        const ToolRun wrong = RunBuilt(program, {"--folder=x"});
        EXPECT_EQ(wrong.status, 2);
        EXPECT_EQ(wrong.err, help.out);
        EXPECT_TRUE(test::Entries(".").empty());
    }
    const ToolRun made = RunBuilt("molvex-hide-fixtures", {"new/deeper"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::is_regular_file("new/deeper/pattern128.png"));
    EXPECT_TRUE(fs::is_regular_file("new/deeper/scene16-640.png"));

    // A folder where a file is to go: the file is named.
    fs::create_directories("blocked/depth1280.png");
    const ToolRun blocked = RunBuilt("molvex-hide-fixtures", {"blocked"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err, "molvex-hide-fixtures: cannot write blocked/depth1280.png\n");
}

}  // namespace
}  // namespace molvex
