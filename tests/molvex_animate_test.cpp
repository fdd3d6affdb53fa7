// molvex-animate as a user runs it: the built binary with arguments, its exit status,
// its one-line messages, and the GIF and pictures it writes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "image/picture_reader.h"
#include "image/picture_writers.h"
#include "tests/animate_test_support.h"
#include "tests/test_models.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::DecodeGif;
using test::Entries;
using test::Gif;
using test::ReadIndexed;
using test::RunAnimate;
using test::Slurp;
using test::ToolRun;
using test::With;
using test::WriteFourColourPattern;

// ---- the animated GIF and the folder of frames ----

const std::vector<std::string> kTorus = {"--scene=torus", "--count=6", "--size=96x64"};

// Runs the tool on a turning torus and decodes the GIF to check frame count, timing, looping and
// palette, then repeats the run with a random palette to show that only the colours depend on it.
TEST(MolvexAnimate, GifHoldsEveryFrameLoopingInThePatternsColours) {
    // The folder has to exist before the first file is written: the relative names here, and those
    // the tool is given, are resolved inside it.
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    const ToolRun run = RunAnimate(With(kTorus, {"--fps=25", "pattern.png", "torus.gif"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Gif gif = DecodeGif("torus.gif");
    ASSERT_EQ(gif.frames.size(), 6u);
    EXPECT_EQ(gif.delays, std::vector<int>(6, 4)) << "25 frames a second: 4 hundredths each";
    EXPECT_TRUE(gif.loopsForever);
    // Only a lower bound, since a GIF colour table may have more entries than the pattern has
    // colours. It also guards the four indexed reads that follow.
    ASSERT_GE(gif.palette.size(), 4u);
    // The table must keep the pattern's own order, so that a pixel's index means the same colour
    // in the GIF as in the pattern.
    EXPECT_EQ(gif.palette[0], (image::Rgb8{200, 10, 10}));
    EXPECT_EQ(gif.palette[1], (image::Rgb8{10, 200, 10}));
    EXPECT_EQ(gif.palette[2], (image::Rgb8{10, 10, 200}));
    EXPECT_EQ(gif.palette[3], (image::Rgb8{250, 250, 0}));
    EXPECT_EQ(gif.frames[0].width, 96);
    EXPECT_NE(gif.frames[0], gif.frames[1]) << "the torus turns";
    // The exact listing also proves that the temporary file used while writing is gone.
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"pattern.png", "torus.gif"}));

    // A random palette, as the menu's key 4 makes it, in place of the pattern's: the
    // same frames in other colours, the same for the same seed.
    for (const char* name : {"random1.gif", "random2.gif"}) {
        ASSERT_EQ(RunAnimate(With(kTorus, {"--palette=random:4", "--seed=3", "pattern.png", name}))
                      .status,
                  0);
    }
    EXPECT_EQ(Slurp("random1.gif"), Slurp("random2.gif"));
    const Gif random = DecodeGif("random1.gif");
    // Decoded frames hold palette indices, not colours, so they must be equal although the
    // palettes differ.
    EXPECT_EQ(random.frames, gif.frames);
    ASSERT_GE(random.palette.size(), 4u);
    // Compares just the four entries that the pattern uses; one differing colour among them is
    // enough to pass.
    EXPECT_NE(std::vector<image::Rgb8>(random.palette.begin(), random.palette.begin() + 4),
              std::vector<image::Rgb8>(gif.palette.begin(), gif.palette.begin() + 4));
}

// Makes the animation four times: whole and in part, each as a GIF and as a folder, which a
// trailing slash selects. The outputs must agree frame by frame although the partial runs use
// different thread counts.
TEST(MolvexAnimate, GifFramesAreTheFolderFramesAndRangesMatchTheWhole) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    ASSERT_EQ(RunAnimate(With(kTorus, {"pattern.png", "whole.gif"})).status, 0);
    ASSERT_EQ(RunAnimate(With(kTorus, {"pattern.png", "whole/"})).status, 0);
    // A range includes both its ends, so 2-4 is three frames.
    ASSERT_EQ(
        RunAnimate(With(kTorus, {"--range=2-4", "--threads=2", "pattern.png", "part.gif"})).status,
        0);
    ASSERT_EQ(
        RunAnimate(With(kTorus, {"--range=2-4", "--threads=3", "pattern.png", "part/"})).status, 0);

    EXPECT_EQ(Entries("whole"), (std::vector<std::string>{"f0000.png", "f0001.png", "f0002.png",
                                                          "f0003.png", "f0004.png", "f0005.png"}));
    // Files in a folder keep the frame's number in the whole animation, so a partial run starts at
    // f0002 and not at f0000.
    EXPECT_EQ(Entries("part"), (std::vector<std::string>{"f0002.png", "f0003.png", "f0004.png"}));
    const Gif whole = DecodeGif("whole.gif");
    const Gif part = DecodeGif("part.gif");
    ASSERT_EQ(whole.frames.size(), 6u);
    ASSERT_EQ(part.frames.size(), 3u);
    for (int n = 0; n < 6; ++n) {
        // The fixed "f000" prefix gives a right name only while n has one digit.
        const std::string name = "f000" + std::to_string(n) + ".png";
        EXPECT_EQ(whole.frames[static_cast<size_t>(n)], ReadIndexed("whole/" + name)) << name;
        if (n >= 2 && n <= 4) {
            EXPECT_EQ(Slurp("part/" + name), Slurp("whole/" + name)) << name;
            // The frames of a GIF count from 0 whatever the range, hence the shift: frame 2 of the
            // whole is part.frames[0] and frame 4 is part.frames[2].
            EXPECT_EQ(part.frames[static_cast<size_t>(n - 2)], whole.frames[static_cast<size_t>(n)])
                << name;
        }
    }
}

// Every scene's depth is drawn a few stripes of rows at a time by the threads that
// build the frame: the frames come out the same on one thread or many, and a frame
// made alone is the same as in the whole run. 200 x 150 is more stripes than are
// ever drawn ahead, so the stripes' ring goes round.
TEST(MolvexAnimate, SceneFramesAreTheSameForEveryThreadCount) {
    test::TempFolder folder;
    folder.Write("cube.stl", test::BinaryStl(test::Cube()));
    for (const std::string scene : {"sphere", "torus", "text", "model"}) {
        std::vector<std::string> common = {"--scene=" + scene, "--count=5", "--size=200x150",
                                           "--seed=5", "dots:3"};
        // Given only to the model scene, because the tool refuses --model with the others. It
        // lands after the pattern, so options may follow plain arguments.
        if (scene == "model") common.push_back("--model=cube.stl");
        // The same three folders serve each scene in turn. Without removing them, a frame that a
        // run failed to write could be matched by one left from the scene before.
        fs::remove_all("one");
        fs::remove_all("six");
        fs::remove_all("alone");
        ASSERT_EQ(RunAnimate(With(common, {"--threads=1", "one/"})).status, 0) << scene;
        ASSERT_EQ(RunAnimate(With(common, {"--threads=6", "six/"})).status, 0) << scene;
        ASSERT_EQ(RunAnimate(With(common, {"--threads=3", "--range=2-2", "alone/"})).status, 0);
        for (const char* name : {"f0000.png", "f0001.png", "f0002.png", "f0003.png"}) {
            EXPECT_EQ(Slurp(std::string("six/") + name), Slurp(std::string("one/") + name))
                << scene << " " << name;
        }
        // The lone frame is made on three threads and compared byte for byte with the
        // single-threaded run, so neither the thread count nor the frames before it may influence
        // it.
        EXPECT_EQ(Slurp("alone/f0002.png"), Slurp("one/f0002.png")) << scene;
        // Without this, a scene that stood still would pass the comparisons above.
        EXPECT_NE(Slurp("one/f0001.png"), Slurp("one/f0002.png")) << scene << " moves";
    }
}

// Oversampled frames are full colour in a folder; in the GIF each pixel takes the
// palette colour nearest the folder frame's. The ball is big enough that its top
// lies further than a separation from its rim, where pixels are blends.
TEST(MolvexAnimate, OversampledGifTakesTheNearestPaletteColours) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    const std::vector<std::string> sphere = {"--scene=sphere", "--count=3", "--size=192x192",
                                             "--oversample=4", "pattern.png"};
    // Both runs take the same arguments and differ only in the output, so the folder holds the
    // full colours from which the GIF's indices were chosen.
    ASSERT_EQ(RunAnimate(With(sphere, {"ball.gif"})).status, 0);
    ASSERT_EQ(RunAnimate(With(sphere, {"ball/"})).status, 0);
    const Gif gif = DecodeGif("ball.gif");
    ASSERT_EQ(gif.frames.size(), 3u);
    ASSERT_GE(gif.palette.size(), 4u);
    // Squared distance ranks colours in the same order as the true one and stays in whole numbers.
    // The channels are widened to int before subtracting, so negative differences are no problem.
    const auto distance = [](image::Rgb8 a, image::Rgb8 b) {
        const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
        return dr * dr + dg * dg + db * db;
    };
    int blended = 0;
    for (int n = 0; n < 3; ++n) {
        const image::RgbImage colour =
            image::ReadRgbImage("ball/f000" + std::to_string(n) + ".png");
        const test::Frame& indices = gif.frames[static_cast<size_t>(n)];
        ASSERT_EQ(colour.Width(), indices.width);
        for (int y = 0; y < colour.Height(); ++y) {
            for (int x = 0; x < colour.Width(); ++x) {
                const image::Rgb8 wanted = colour.At(x, y);
                // Finds the smallest distance from the folder pixel to the four pattern colours.
                // For (105,105,10), halfway between entries 0 and 1, both are at 95 * 95 * 2 =
                // 18050, and the other two are farther away.
                int nearest = distance(gif.palette[0], wanted);
                for (int i = 1; i < 4; ++i)
                    nearest =
                        std::min(nearest, distance(gif.palette[static_cast<size_t>(i)], wanted));
                // Distances are compared, not indices, so in a tie like that either entry is
                // accepted.
                ASSERT_EQ(distance(gif.palette[indices.At(x, y)], wanted), nearest)
                    << "frame " << n << " at " << x << "," << y;
                // Adds 1 for a pixel that matches no pattern colour exactly. The total is checked
                // at the end, since a picture without blends would make the nearest-colour test
                // trivial.
                blended += nearest > 0;
            }
        }
    }
    EXPECT_GT(blended, 0) << "oversampling averages some pixels between pattern colours";
}

// Feeds the same three depth pictures once as a list of names and once through a numbered name,
// and expects byte-identical frames under different file numbers.
TEST(MolvexAnimate, DepthFramesByNameAndByNumberGiveTheSameFolder) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    // Three grey depth frames: a bar moving right over the far plane.
    fs::create_directory("in");
    std::vector<std::string> named;
    for (int n = 0; n < 3; ++n) {
        image::GreyImage depth(80, 40, 0);
        // The bar is 20 columns wide and moves 10 a frame: columns 20 to 39, then 30 to 49, then
        // 40 to 59, well inside the 80.
        for (int y = 10; y < 30; ++y)
            for (int x = 20 + 10 * n; x < 40 + 10 * n; ++x) depth.At(x, y) = 200;
        // The files are d7, d8 and d9, so the numbered runs must start with --first=7.
        const std::string name = "in/d" + std::to_string(n + 7) + ".png";
        image::WritePng(name, depth);
        named.push_back(name);
    }
    // The inner call puts the output folder after the three names, and the outer one puts the
    // pattern before them: pattern first, then frames, output last.
    ASSERT_EQ(RunAnimate(With({"pattern.png"}, With(named, {"listed/"}))).status, 0);
    const ToolRun numbered =
        RunAnimate({"--first=7", "--count=3", "pattern.png", "in/d%d.png", "numbered/"});
    ASSERT_EQ(numbered.status, 0) << numbered.err;
    // Listed frames count from 0; numbered ones keep their own numbers.
    EXPECT_EQ(Entries("numbered"),
              (std::vector<std::string>{"f0007.png", "f0008.png", "f0009.png"}));
    // Pairs the files by position: listed f0000 with numbered f0007, up to f0002 with f0009.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(Slurp("listed/f000" + std::to_string(n) + ".png"),
                  Slurp("numbered/f000" + std::to_string(n + 7) + ".png"));
    }
    // If the frames were alike, taking them in the wrong order would go unnoticed above.
    EXPECT_NE(Slurp("listed/f0000.png"), Slurp("listed/f0001.png"));
    // Without --count the numbered frames run on while they are there.
    ASSERT_EQ(RunAnimate({"--first=7", "pattern.png", "in/d%d.png", "counted/"}).status, 0);
    // The run must stop by itself after d9, the last file there is.
    EXPECT_EQ(Entries("counted"), Entries("numbered"));
}

// ---- what is refused ----

TEST(MolvexAnimate, BadInputNamesTheFirstOffendingFileAndWritesNothing) {
    // Each case has well-formed arguments but a file that cannot be used, so the tool must exit
    // with 1, print one line naming that file, and leave the folders as they were.
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    image::WritePng("a.png", image::GreyImage(40, 30, 100));
    image::WritePng("b.png", image::GreyImage(40, 30, 120));
    image::WritePng("wide.png", image::GreyImage(42, 30, 100));
    // The only numbered picture: a run from 4 fails at once on f004, and a run of two from 5 gets
    // past this one and fails on f006.
    image::WritePng("f005.png", image::GreyImage(40, 30, 100));
    // A frame whose header reads well but whose pixels end early: found only while
    // the animation is being written.
    image::WritePng("cut.png", image::GreyImage(40, 30, 90));
    // Half of the file keeps the header, so the size check passes and the failure comes after good
    // frames have been handled. That makes it the case where a started GIF has to be cleared away.
    fs::resize_file("cut.png", fs::file_size("cut.png") / 2);
    fs::create_directory("out");
    fs::create_directory("in");
    // Writing into "in" would produce a file of this very name, which is the clash the tool has to
    // notice before it overwrites its own input.
    image::WritePng("in/f0000.png", image::GreyImage(40, 30, 100));
    // The first line is valid and the second has a comma inside a number, so the map exists but
    // cannot be parsed, unlike none.map, which is absent.
    std::ofstream("bad.map") << "1 2 3\r\n12,5 6 7\r\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"pattern.png", "a.png", "wide.png", "b.png", "bad.gif"}, "wide.png: 42x30, not 40x30"},
        {{"pattern.png", "a.png", "gone.png", "b.png", "out/"}, "gone.png"},
        {{"pattern.png", "a.png", "b.png", "no/such/folder/x.gif"}, "no/such/folder/x.gif"},
        {{"--first=4", "pattern.png", "f%03d.png", "bad.gif"}, "f004.png"},
        {{"--first=5", "--count=2", "pattern.png", "f%03d.png", "bad.gif"}, "f006.png"},
        {{"missing.png", "a.png", "bad.gif"}, "missing.png"},
        {{"pattern.png", "a.png", "b.png", "cut.png", "a.png", "bad.gif"}, "cut.png"},
        {{"pattern.png", "in/f0000.png", "in/"}, "in/f0000.png: would write over the input"},
        {{"--palette=map:none.map", "pattern.png", "a.png", "bad.gif"}, "none.map"},
        {{"--palette=map:bad.map", "pattern.png", "a.png", "bad.gif"},
         "bad.map: cannot be read as a colour map"},
    };
    // Taken once, after the inputs are in place. Since each case must restore this listing, a
    // leftover from one case would also show in the cases after it.
    const std::vector<std::string> before = Entries(".");
    for (const Case& c : cases) {
        const ToolRun run = RunAnimate(c.arguments);
        EXPECT_EQ(run.status, 1) << c.named;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.starts_with("molvex-animate: ")) << run.err;
        // Exactly one line end: the message may neither run over several lines nor be followed by
        // a second one.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(Entries("."), before) << c.named;
        EXPECT_TRUE(Entries("out").empty()) << c.named;
        EXPECT_EQ(Entries("in"), std::vector<std::string>{"f0000.png"}) << c.named;
    }
}

// An interrupt while the GIF is being written leaves neither it nor its temporary
// file behind.
TEST(MolvexAnimate, InterruptLeavesNoGifBehind) {
    // Starts the tool as a child process, waits until its temporary file appears, interrupts it,
    // and checks both how it ended and what it left.
    test::TempFolder folder;
    const std::string tool = MOLVEX_BINARY_DIR "/molvex-animate";
    // Two thousand frames on one thread keep the tool busy long enough for the signal to arrive
    // while it is still writing.
    std::vector<std::string> arguments = {
        tool,          "--scene=torus", "--count=2000", "--size=320x240",
        "--threads=1", "dots:2",        "long.gif"};
    // execv wants an array of writable strings closed by a null pointer. The pointers refer into
    // the strings of arguments, which must therefore stay unchanged until the call.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execv(tool.c_str(), argv.data());
        // Reached only if execv fails. _exit ends the child at once; returning instead would let a
        // second copy of the test program carry on with the remaining tests.
        _exit(127);
    }
    // Once the temporary file is there the GIF is being written.
    const auto started = std::chrono::steady_clock::now();
    // Waits for the first entry in the empty folder, looking every 5 milliseconds and giving up
    // after 20 seconds, in which case the size check below fails.
    while (Entries(".").empty() &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::vector<std::string> during = Entries(".");
    ASSERT_EQ(during.size(), 1u);
    // The GIF grows under a hidden name derived from its own, in the target folder, so long.gif
    // itself must not be there yet.
    EXPECT_TRUE(during[0].starts_with(".long.gif.")) << during[0];
    // A moment more, and the GIF's first frames are written.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The tool must end by the signal itself, after cleaning up. An ordinary exit, even with a
    // failure status, does not satisfy this.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(Entries(".").empty());
}

// Mistakes in the arguments themselves give status 2, in contrast to the 1 for unusable files, and
// must be reported before an output is begun.
TEST(MolvexAnimate, BadUsageExitsWithTwo) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    // A real depth picture, so the cases that name it fail for their arguments and not for a
    // missing file.
    image::WritePng("a.png", image::GreyImage(40, 30, 100));
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Several cases sit just outside a limit: --fps 0 and 101 around 1 to 100, and dots:1 below 2.
    // With --count=4 the frames are 0 to 3, so the range 2-4 is one too long.
    const Case cases[] = {
        {{"--scene=cube", "dots:2", "x.gif"},
         "--scene wants torus, sphere, text or model, not 'cube'"},
        {{"--scene=model", "dots:2", "x.gif"}, "--scene=model wants --model=FILE"},
        {{"--scene=torus", "--model=a.stl", "dots:2", "x.gif"}, "--model is for --scene=model"},
        {{"--scene=torus", "--count=0", "dots:2", "x.gif"}, "--count wants a whole number"},
        {{"--scene=torus", "--fps=0", "dots:2", "x.gif"},
         "--fps wants a whole number from 1 to 100"},
        {{"--scene=torus", "--fps=101", "dots:2", "x.gif"}, "--fps wants"},
        {{"--scene=torus", "--coherence=fresh", "pattern.png", "x.gif"},
         "--coherence=fresh wants a dots:N pattern, not 'pattern.png'"},
        {{"--scene=torus", "dots:1", "x.gif"}, "dots:N wants N from 2 to 256"},
        {{"--scene=torus", "dots:300", "x.gif"}, "dots:N wants N from 2 to 256"},
        {{"--scene=torus", "--count=4", "--range=2-4", "dots:2", "x.gif"},
         "--range 2-4 lies outside the frames 0-3"},
        {{"--scene=torus", "--method=classic", "dots:2", "x.gif"}, "not offered"},
        {{"--scene=torus", "--depth=1.5", "dots:2", "x.gif"}, "--depth wants a number from 0 to 1"},
        {{"--scene=torus", "--oversample=3", "dots:2", "x.gif"}, "--oversample wants 1, 2, 4 or 8"},
        {{"--scene=torus", "dots:2", "a.png", "x.gif"}, "not both"},
        {{"--scene=torus", "dots:2", "x.png"}, "neither a .gif nor a folder"},
        {{"--scene=torus", "--benchmark", "dots:2", "x.gif"}, "--benchmark is for --play"},
        {{"dots:2", "x.gif"}, "no depth frames"},
        {{"dots:2", "f%s.png", "x.gif"}, "f%s.png: a numbered name takes"},
        {{"--frobnicate", "dots:2", "a.png", "x.gif"}, "unknown option '--frobnicate'"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunAnimate(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        // Only a part of the message is looked for, so some cases give just its telling words.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Checked once after the loop: nothing beyond the two inputs may remain from the whole series.
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"a.png", "pattern.png"}));
}

// The arguments are valid, so the status is 1 and not 2. It needs an environment without a
// display; with one the tool would have something to play on. Playing takes no output name.
TEST(MolvexAnimate, PlayWithoutADisplaySaysSo) {
    test::TempFolder folder;
    const ToolRun run = RunAnimate({"--play", "--scene=sphere", "dots:2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "molvex-animate: no display to play on (is DISPLAY set?)\n");
}

}  // namespace
}  // namespace molvex
