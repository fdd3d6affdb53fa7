// molvex-animate as a user runs it: the built binary with arguments, its exit status,
// its one-line messages, and the GIF and pictures it writes, decoded independently.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/picture_reader.h"
#include "image/picture_writers.h"
#include "stereo/scenes.h"
#include "stereo/viewing_model.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

// ---- running the tool ----

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the tool in the current folder (the test's own), with no display.
ToolRun RunAnimate(const std::vector<std::string>& arguments) {
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(MOLVEX_BINARY_DIR "/molvex-animate");
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " >../animate.out 2>../animate.err </dev/null";
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp("../animate.out");
    run.err = Slurp("../animate.err");
    fs::remove("../animate.out");
    fs::remove("../animate.err");
    return run;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- pictures ----

// Indices of a palette picture, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> indices;
    friend bool operator==(const Frame&, const Frame&) = default;
    uint8_t At(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
};

Frame ReadIndexed(const std::string& path) {
    image::PictureReader reader(path);
    const image::PictureInfo& info = reader.Info();
    EXPECT_EQ(info.kind, image::SampleKind::kIndexed) << path;
    Frame frame{info.width, info.height, {}};
    std::vector<uint16_t> rgb(static_cast<size_t>(info.width) * 3);
    std::vector<uint8_t> row(static_cast<size_t>(info.width));
    for (int y = 0; y < info.height; ++y) {
        reader.ReadRow(rgb.data(), row.data());
        frame.indices.insert(frame.indices.end(), row.begin(), row.end());
    }
    return frame;
}

// An animated GIF as a viewer shows it: each frame drawn over the one before (the
// frames leave their predecessor in place), its transparent pixels letting it through.
struct Gif {
    std::vector<Frame> frames;
    std::vector<int> delays;
    std::vector<image::Rgb8> palette;  // the global colour map
    bool loopsForever = false;
};

Gif DecodeGif(const std::string& path) {
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    Gif gif;
    if (!file) {
        ADD_FAILURE() << path << ": " << GifErrorString(error);
        return gif;
    }
    if (DGifSlurp(file) != GIF_OK) {
        ADD_FAILURE() << path << ": " << GifErrorString(file->Error);
        DGifCloseFile(file, &error);
        return gif;
    }
    if (file->SColorMap) {
        for (int i = 0; i < file->SColorMap->ColorCount; ++i) {
            const GifColorType c = file->SColorMap->Colors[i];
            gif.palette.push_back({c.Red, c.Green, c.Blue});
        }
    }
    const auto findLoop = [&](const ExtensionBlock* blocks, int count) {
        for (int i = 0; i + 1 < count; ++i) {
            if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(blocks[i].Bytes), 11) == "NETSCAPE2.0" &&
                blocks[i + 1].ByteCount == 3 && blocks[i + 1].Bytes[0] == 1 &&
                blocks[i + 1].Bytes[1] == 0 && blocks[i + 1].Bytes[2] == 0) {
                gif.loopsForever = true;
            }
        }
    };
    findLoop(file->ExtensionBlocks, file->ExtensionBlockCount);
    Frame canvas{file->SWidth, file->SHeight,
                 std::vector<uint8_t>(static_cast<size_t>(file->SWidth) * file->SHeight,
                                      static_cast<uint8_t>(file->SBackGroundColor))};
    for (int n = 0; n < file->ImageCount; ++n) {
        const SavedImage& image = file->SavedImages[n];
        findLoop(image.ExtensionBlocks, image.ExtensionBlockCount);
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(file, n, &control);
        gif.delays.push_back(control.DelayTime);
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const uint8_t index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                if (index == control.TransparentColor) continue;
                canvas.indices[static_cast<size_t>(d.Top + y) * canvas.width + d.Left + x] = index;
            }
        }
        gif.frames.push_back(canvas);
    }
    DGifCloseFile(file, &error);
    return gif;
}

// A palette pattern of four colours a test can recognise, in 32-pixel stripes of
// 8-pixel dots.
void WriteFourColourPattern(const std::string& path) {
    image::IndexedImage pattern;
    pattern.indices = image::Image<uint8_t>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pattern.indices.At(x, y) = static_cast<uint8_t>((x / 8 + y / 8 + (x * y) % 3) % 4);
    pattern.palette.count = 4;
    pattern.palette.colours[0] = {200, 10, 10};
    pattern.palette.colours[1] = {10, 200, 10};
    pattern.palette.colours[2] = {10, 10, 200};
    pattern.palette.colours[3] = {250, 250, 0};
    image::WritePng(path, pattern);
}

// ---- the animated GIF and the folder of frames ----

const std::vector<std::string> kTorus = {"--scene=torus", "--count=6", "--size=96x64"};

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(MolvexAnimate, GifHoldsEveryFrameLoopingInThePatternsColours) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    const ToolRun run = RunAnimate(With(kTorus, {"--fps=25", "pattern.png", "torus.gif"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Gif gif = DecodeGif("torus.gif");
    ASSERT_EQ(gif.frames.size(), 6u);
    EXPECT_EQ(gif.delays, std::vector<int>(6, 4)) << "25 frames a second: 4 hundredths each";
    EXPECT_TRUE(gif.loopsForever);
    ASSERT_GE(gif.palette.size(), 4u);
    EXPECT_EQ(gif.palette[0], (image::Rgb8{200, 10, 10}));
    EXPECT_EQ(gif.palette[1], (image::Rgb8{10, 200, 10}));
    EXPECT_EQ(gif.palette[2], (image::Rgb8{10, 10, 200}));
    EXPECT_EQ(gif.palette[3], (image::Rgb8{250, 250, 0}));
    EXPECT_EQ(gif.frames[0].width, 96);
    EXPECT_NE(gif.frames[0], gif.frames[1]) << "the torus turns";
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"pattern.png", "torus.gif"}));
}

TEST(MolvexAnimate, GifFramesAreTheFolderFramesAndRangesMatchTheWhole) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    ASSERT_EQ(RunAnimate(With(kTorus, {"pattern.png", "whole.gif"})).status, 0);
    ASSERT_EQ(RunAnimate(With(kTorus, {"pattern.png", "whole/"})).status, 0);
    ASSERT_EQ(
        RunAnimate(With(kTorus, {"--range=2-4", "--threads=2", "pattern.png", "part.gif"})).status,
        0);
    ASSERT_EQ(
        RunAnimate(With(kTorus, {"--range=2-4", "--threads=3", "pattern.png", "part/"})).status, 0);

    EXPECT_EQ(Entries("whole"), (std::vector<std::string>{"f0000.png", "f0001.png", "f0002.png",
                                                          "f0003.png", "f0004.png", "f0005.png"}));
    EXPECT_EQ(Entries("part"), (std::vector<std::string>{"f0002.png", "f0003.png", "f0004.png"}));
    const Gif whole = DecodeGif("whole.gif");
    const Gif part = DecodeGif("part.gif");
    ASSERT_EQ(whole.frames.size(), 6u);
    ASSERT_EQ(part.frames.size(), 3u);
    for (int n = 0; n < 6; ++n) {
        const std::string name = "f000" + std::to_string(n) + ".png";
        EXPECT_EQ(whole.frames[static_cast<size_t>(n)], ReadIndexed("whole/" + name)) << name;
        if (n >= 2 && n <= 4) {
            EXPECT_EQ(Slurp("part/" + name), Slurp("whole/" + name)) << name;
            EXPECT_EQ(part.frames[static_cast<size_t>(n - 2)], whole.frames[static_cast<size_t>(n)])
                << name;
        }
    }
}

TEST(MolvexAnimate, DepthFramesByNameAndByNumberGiveTheSameFolder) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    // Three grey depth frames: a bar moving right over the far plane.
    fs::create_directory("in");
    std::vector<std::string> named;
    for (int n = 0; n < 3; ++n) {
        image::GreyImage depth(80, 40, 0);
        for (int y = 10; y < 30; ++y)
            for (int x = 20 + 10 * n; x < 40 + 10 * n; ++x) depth.At(x, y) = 200;
        const std::string name = "in/d" + std::to_string(n + 7) + ".png";
        image::WritePng(name, depth);
        named.push_back(name);
    }
    ASSERT_EQ(RunAnimate(With({"pattern.png"}, With(named, {"listed/"}))).status, 0);
    const ToolRun numbered =
        RunAnimate({"--first=7", "--count=3", "pattern.png", "in/d%d.png", "numbered/"});
    ASSERT_EQ(numbered.status, 0) << numbered.err;
    // Listed frames count from 0; numbered ones keep their own numbers.
    EXPECT_EQ(Entries("numbered"),
              (std::vector<std::string>{"f0007.png", "f0008.png", "f0009.png"}));
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(Slurp("listed/f000" + std::to_string(n) + ".png"),
                  Slurp("numbered/f000" + std::to_string(n + 7) + ".png"));
    }
    EXPECT_NE(Slurp("listed/f0000.png"), Slurp("listed/f0001.png"));
    // Without --count the numbered frames run on while they are there.
    ASSERT_EQ(RunAnimate({"--first=7", "pattern.png", "in/d%d.png", "counted/"}).status, 0);
    EXPECT_EQ(Entries("counted"), Entries("numbered"));
}

// ---- across the frames ----

// The share of pixels that differ between each frame and the next, over a folder.
double ChangedShare(const std::string& folder, int frames) {
    int64_t changed = 0, pixels = 0;
    Frame previous = ReadIndexed(folder + "/f0000.png");
    for (int n = 1; n < frames; ++n) {
        const Frame next = ReadIndexed(folder + "/f000" + std::to_string(n) + ".png");
        for (size_t i = 0; i < next.indices.size(); ++i)
            changed += next.indices[i] != previous.indices[i];
        pixels += static_cast<int64_t>(next.indices.size());
        previous = next;
    }
    return static_cast<double>(changed) / static_cast<double>(pixels);
}

// A ball moving through the picture: steady keeps the background's pattern where
// fixed lets the ball drag it along each row behind it, and fresh dots change about
// half of everything (two colours drawn anew).
TEST(MolvexAnimate, SteadyChangesFewerPixelsThanFixedAndFreshMost) {
    test::TempFolder folder;
    const std::vector<std::string> sphere = {"--scene=sphere", "--count=8", "--size=240x160",
                                             "dots:2"};
    double share[3] = {};
    const char* modes[3] = {"steady", "fixed", "fresh"};
    for (int m = 0; m < 3; ++m) {
        const std::string out = std::string(modes[m]) + "/";
        ASSERT_EQ(
            RunAnimate(With({"--coherence=" + std::string(modes[m])}, With(sphere, {out}))).status,
            0);
        share[m] = ChangedShare(modes[m], 8);
    }
    EXPECT_LT(share[0], share[1]) << "steady " << share[0] << ", fixed " << share[1];
    EXPECT_LT(share[1], share[2]) << "fixed " << share[1] << ", fresh " << share[2];
    EXPECT_GT(share[2], 0.4);
    std::printf("changed between frames: steady %.4f, fixed %.4f, fresh %.4f\n", share[0], share[1],
                share[2]);
}

// Frame 3 of a bouncing ball against the constraints worked out from the scene's
// geometry alone: eyes 2R apart, centred over each point, as far in front of the
// picture as the picture is in front of the far plane (D); a point at depth z stands
// mu z D in front of the far plane. Where both eyes see a point, the two pixels one
// separation apart, centred on it, show one colour; a pixel no such link reaches
// shows the pattern's own pixel, as does every pixel of a row of far plane alone.
// The pattern gives every column its own index, so
// a wrong link cannot match by chance. Points within rounding of a pixel edge or a
// line of sight are left out.
TEST(MolvexAnimate, FrameHoldsItsConstraints) {
    test::TempFolder folder;
    constexpr int kRepeat = 60, kWidth = 240, kHeight = 120;
    image::IndexedImage pattern;
    pattern.indices = image::Image<uint8_t>(kRepeat, kRepeat);
    for (int y = 0; y < kRepeat; ++y)
        for (int x = 0; x < kRepeat; ++x)
            pattern.indices.At(x, y) = static_cast<uint8_t>((x + 7 * y) % kRepeat);
    pattern.palette.count = kRepeat;
    for (int i = 0; i < kRepeat; ++i)
        pattern.palette.colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(4 * i), 9, 9};
    image::WritePng("columns.png", pattern);
    ASSERT_EQ(RunAnimate({"--scene=sphere", "--count=8", "--size=240x120", "--range=3-3",
                          "--coherence=fixed", "columns.png", "out/"})
                  .status,
              0);
    const Frame frame = ReadIndexed("out/f0003.png");
    const image::Image<float> depth = stereo::DrawSphere(kWidth, kHeight, 3 / 8.0);
    const double mu = 1.0 / 3, distance = 1000, eyes = 2.0 * kRepeat;
    int64_t links = 0, alone = 0;
    for (int y = 0; y < kHeight; ++y) {
        std::vector<int> reached(kWidth, 0);  // 1 linked, -1 unsure
        for (int x = 0; x < kWidth; ++x) {
            const double z = depth.At(x, y);
            const double s = 2 * kRepeat * (1 - mu * z) / (2 - mu * z);
            const double leftEdge = x + 0.5 - s / 2;
            const int left = static_cast<int>(std::floor(leftEdge));
            const int right = left + static_cast<int>(std::lround(s));
            if (left < 0 || right >= kWidth) continue;
            bool unsure = std::abs(leftEdge - std::round(leftEdge)) < 1e-3 ||
                          std::abs(s - std::floor(s) - 0.5) < 1e-3;
            bool seen = true;
            const double height = mu * z * distance;
            for (int t = 1; t < kWidth; ++t) {
                const double sight = height + (2 * distance - height) * t / (eyes / 2);
                for (const int side : {x - t, x + t}) {
                    if (side < 0 || side >= kWidth) continue;
                    const double over = mu * depth.At(side, y) * distance - sight;
                    unsure = unsure || std::abs(over) < 1e-2;
                    seen = seen && over <= 0;
                }
            }
            for (const int end : {left, right}) {
                if (unsure)
                    reached[static_cast<size_t>(end)] = -1;
                else if (seen && reached[static_cast<size_t>(end)] == 0)
                    reached[static_cast<size_t>(end)] = 1;
            }
            if (unsure || !seen) continue;
            ++links;
            ASSERT_EQ(frame.At(left, y), frame.At(right, y)) << "row " << y << " x " << x;
        }
        // Pixels no link reaches, and every pixel of a row the ball leaves alone (its
        // chains all run at the pattern's own period), show their own pattern pixel.
        const bool farRow =
            std::all_of(depth.Row(y), depth.Row(y) + kWidth, [](float z) { return z == 0; });
        for (int x = 0; x < kWidth; ++x) {
            if (reached[static_cast<size_t>(x)] != 0 && !farRow) continue;
            ++alone;
            ASSERT_EQ(frame.At(x, y), pattern.indices.At(x % kRepeat, y % kRepeat))
                << "row " << y << " x " << x;
        }
    }
    EXPECT_GT(links, kWidth * kHeight / 2);
    EXPECT_GT(alone, kWidth * 40);
}

// ---- what is refused ----

TEST(MolvexAnimate, BadInputNamesTheFirstOffendingFileAndWritesNothing) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    image::WritePng("a.png", image::GreyImage(40, 30, 100));
    image::WritePng("b.png", image::GreyImage(40, 30, 120));
    image::WritePng("wide.png", image::GreyImage(42, 30, 100));
    image::WritePng("f005.png", image::GreyImage(40, 30, 100));
    // A frame whose header reads well but whose pixels end early: found only while
    // the animation is being written.
    image::WritePng("cut.png", image::GreyImage(40, 30, 90));
    fs::resize_file("cut.png", fs::file_size("cut.png") / 2);
    fs::create_directory("out");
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
        {{"--palette=map:none.map", "pattern.png", "a.png", "bad.gif"}, "none.map"},
    };
    const std::vector<std::string> before = Entries(".");
    for (const Case& c : cases) {
        const ToolRun run = RunAnimate(c.arguments);
        EXPECT_EQ(run.status, 1) << c.named;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.starts_with("molvex-animate: ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(Entries("."), before) << c.named;
        EXPECT_TRUE(Entries("out").empty()) << c.named;
    }
}

TEST(MolvexAnimate, BadUsageExitsWithTwo) {
    test::TempFolder folder;
    WriteFourColourPattern("pattern.png");
    image::WritePng("a.png", image::GreyImage(40, 30, 100));
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--scene=cube", "dots:2", "x.gif"}, "--scene wants torus, sphere or text, not 'cube'"},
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
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"a.png", "pattern.png"}));
}

TEST(MolvexAnimate, PlayWithoutADisplaySaysSo) {
    test::TempFolder folder;
    const ToolRun run = RunAnimate({"--play", "--scene=sphere", "dots:2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "molvex-animate: no display to play on (is DISPLAY set?)\n");
}

}  // namespace
}  // namespace molvex
