// The animated GIF writer, seen from its file: giflib reads it back whole, and the
// frames are drawn one over another as a viewer draws them, rectangles and
// transparent pixels and all, to give back the frames that were added.

#include "image/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/file_size_limit.h"
#include "tests/image_errors.h"
#include "tests/test_support.h"

namespace molvex::image {
namespace {

using Bytes = std::vector<uint8_t>;
using Frame = Image<uint8_t>;

// Lets a unique_ptr own giflib's handle, so a test that stops at a failed assertion still closes
// its file. A unique_ptr holding null skips its deleter, so DGifCloseFile gets only opened
// handles.
struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using SlurpedGif = std::unique_ptr<GifFileType, GifCloser>;

// Gives null after either failure, which it has by then recorded as a non-fatal one, so a caller
// must assert the result before it reads through it.
SlurpedGif Slurp(const std::string& path) {
    int error = 0;
    SlurpedGif gif(DGifOpenFileName(path.c_str(), &error));
    EXPECT_TRUE(gif) << path << ": " << GifErrorString(error);
    if (gif && DGifSlurp(gif.get()) != GIF_OK) {
        // A failed open reports through the local error, a failed read through the handle itself,
        // so the text is taken before the return closes the handle.
        ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
        return nullptr;
    }
    return gif;
}

struct Rectangle {
    int left, top, width, height;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

// What a viewer shows: each image drawn over the canvas at its place, its
// transparent pixels leaving the canvas as it was.
struct Shown {
    std::vector<Frame> frames;
    std::vector<GraphicsControlBlock> controls;
    std::vector<Rectangle> rectangles;
};

// The canvas holds palette indices, not colours, so its copies compare directly with the frames
// added. It is never cleared between images, which is right only while each one is disposed of
// with DISPOSE_DO_NOT; the first test checks that separately.
Shown Show(const GifFileType& gif) {
    Shown shown;
    Frame canvas(gif.SWidth, gif.SHeight);
    for (int i = 0; i < gif.ImageCount; ++i) {
        const SavedImage& image = gif.SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        GraphicsControlBlock control{};
        // A zeroed block would make index 0 transparent. NO_TRANSPARENT_COLOR is -1, which no
        // 8-bit index equals, so without a control block each pixel is drawn.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        EXPECT_EQ(DGifSavedExtensionToGCB(const_cast<GifFileType*>(&gif), i, &control), GIF_OK)
            << "image " << i << " has no graphics control block";
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                // The raster is packed to the image's own width, not the canvas's: in a 10 x 5
                // image, pixel (2, 3) is at 3 * 10 + 2 = 32.
                const uint8_t index = image.RasterBits[y * desc.Width + x];
                if (index != control.TransparentColor)
                    canvas.At(desc.Left + x, desc.Top + y) = index;
            }
        }
        shown.frames.push_back(canvas);
        shown.controls.push_back(control);
        shown.rectangles.push_back({desc.Left, desc.Top, desc.Width, desc.Height});
    }
    return shown;
}

// Red equals the index, so any two entries differ and a misplaced one shows. Blue wraps at 256:
// entry 40 gets 280 - 256 = 24.
Palette Colours(int count) {
    Palette palette;
    for (int i = 0; i < count; ++i) {
        palette.colours[static_cast<size_t>(i)] = {
            static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    }
    palette.count = count;
    return palette;
}

// 40 x 30 over 5 colours: a few pixels change (their rectangle 10,5 10 x 5, with
// unchanged pixels inside), then nothing, then they change back and one pixel in
// the far corner too (0,5 20 x 25).
std::vector<Frame> TestAnimation() {
    Frame first(40, 30);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) first.At(x, y) = static_cast<uint8_t>((3 * x + y) % 5);
    }
    Frame second = first;
    // Adding 1 modulo 5 gives a different index in 0..4, so the pixel surely changes and still
    // fits the palette of 5 colours.
    const auto change = [&](int32_t x, int32_t y) {
        second.At(x, y) = static_cast<uint8_t>((second.At(x, y) + 1) % 5);
    };
    // These two opposite corners alone set the rectangle: x 10..19 and y 5..9. The four pixels
    // changed in row 7 lie inside it, which makes 6 changed pixels out of 50.
    change(10, 5);
    change(19, 9);
    for (int32_t x = 12; x <= 15; ++x) change(x, 7);
    // Starting from the first frame undoes all six changes at once. Together with (0, 29) the
    // difference from the third frame spans x 0..19 and y 5..29.
    Frame fourth = first;
    fourth.At(0, 29) = static_cast<uint8_t>((fourth.At(0, 29) + 2) % 5);
    return {first, second, second, fourth};
}

// Takes the canvas size from the first frame, so frames must not be empty. Finish has to come
// last: a writer destroyed without it leaves no file to read back.
void WriteAnimation(const std::string& path, const std::vector<Frame>& frames,
                    const Palette& palette, int delay, GifFrameCoding coding = {}) {
    GifWriter writer(path, frames[0].Width(), frames[0].Height(), palette, delay, coding);
    for (const Frame& frame : frames) writer.AddFrame(frame);
    writer.Finish();
}

// Each case writes the same four frames under another coding and must show the same pictures; only
// the rectangles and the transparent index may differ.
TEST(GifWriter, ViewerShowsTheFramesGivenFromTheChangedRectanglesOnly) {
    struct Case {
        const char* name;
        int colours;
        GifFrameCoding coding;
        int transparent;
        std::vector<Rectangle> rectangles;
    };
    const Rectangle whole{0, 0, 40, 30};
    // The third frame changes nothing, yet it is still written, as a single pixel at the corner,
    // so the animation keeps its four images and that frame's delay.
    const std::vector<Rectangle> changed = {whole, {10, 5, 10, 5}, {0, 0, 1, 1}, {0, 5, 20, 25}};
    // With 5 colours the used indices are 0..4, so 5 is the first free entry and serves as the
    // transparent one. With 256 colours no index is left, and unchanged pixels inside a rectangle
    // are written out.
    const Case cases[] = {
        {"a free entry: unchanged pixels transparent", 5, {}, 5, changed},
        {"no free entry", 256, {}, NO_TRANSPARENT_COLOR, changed},
        {"transparency only", 5, {false, true}, 5, {whole, whole, whole, whole}},
        {"every frame whole",
         5,
         {false, false},
         NO_TRANSPARENT_COLOR,
         {whole, whole, whole, whole}},
    };
    const std::vector<Frame> frames = TestAnimation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        WriteAnimation("a.gif", frames, Colours(c.colours), 7, c.coding);

        const SlurpedGif gif = Slurp("a.gif");
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->SWidth, 40);
        EXPECT_EQ(gif->SHeight, 30);
        // The loop below indexes what Show collected, one entry for each image, so a wrong count
        // has to stop the test here.
        ASSERT_EQ(gif->ImageCount, 4);
        const Shown shown = Show(*gif);
        EXPECT_EQ(shown.rectangles, c.rectangles);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_TRUE(shown.frames[i] == frames[i]) << "frame " << i;
            EXPECT_EQ(shown.controls[i].DelayTime, 7) << "frame " << i;
            EXPECT_EQ(shown.controls[i].DisposalMode, DISPOSE_DO_NOT) << "frame " << i;
            // The first frame has no earlier picture to show through, so it names no transparent
            // index whatever the coding.
            EXPECT_EQ(shown.controls[i].TransparentColor,
                      i == 0 ? NO_TRANSPARENT_COLOR : c.transparent)
                << "frame " << i;
        }
        // The 50 pixels counted below are the whole image only when it is cut to its changed
        // rectangle, and there is an index to count only where the transparent one is not -1.
        if (c.transparent >= 0 && c.coding.changedRectangle) {
            // Inside the rectangle of frame 1 only 6 pixels changed.
            const SavedImage& image = gif->SavedImages[1];
            EXPECT_EQ(std::count(image.RasterBits, image.RasterBits + 50, c.transparent), 44);
        }
    }
}

// The file is checked twice: byte by byte for the loop extension, then through giflib for the
// colour map.
TEST(GifWriter, HeaderLoopsForEverAndTheColourMapIsAPowerOfTwo) {
    struct Case {
        int colours;
        bool transparent;
        int mapSize;
    };
    // The map must hold the colours plus one entry for transparency where it is asked for, rounded
    // up to a power of two and at least 2: 4 + 1 = 5 needs 8, and 128 + 1 needs 256. A full 256
    // has no room for the extra entry and stays as it is.
    const Case cases[] = {{1, true, 2}, {2, false, 2}, {2, true, 4},     {3, true, 4},
                          {4, true, 8}, {4, false, 4}, {128, true, 256}, {256, true, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colours) +
                     (c.transparent ? " colours, transparency" : " colours"));
        test::TempFolder folder;
        const Palette palette = Colours(c.colours);
        WriteAnimation("a.gif", {Frame(3, 2)}, palette, 0, {true, c.transparent});

        const Bytes bytes = folder.Read("a.gif");
        // 13 bytes are the 6-byte signature and the 7-byte screen descriptor, 3 go to each map
        // entry, and 19 to the extension. Asserted, because the iterators below would otherwise
        // run past the end.
        ASSERT_GT(bytes.size(), 13u + 3u * c.mapSize + 19u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
        // Right behind the global colour map: the application extension, its
        // 11-byte name, then the sub-block 1 and a loop count of 0, for ever.
        const size_t at = 13 + 3 * static_cast<size_t>(c.mapSize);
        // The length is given because the text contains zero bytes, at which a string built from
        // the bare literal would end: 3 + 11 + 5 = 19.
        const std::string loop("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
        EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 19), loop);

        const SlurpedGif gif = Slurp("a.gif");
        ASSERT_TRUE(gif);
        ASSERT_NE(gif->SColorMap, nullptr);
        ASSERT_EQ(gif->SColorMap->ColorCount, c.mapSize);
        // Runs over the whole map, so the entries past the palette's count must also match what
        // the palette's array holds there.
        for (int i = 0; i < c.mapSize; ++i) {
            const GifColorType& got = gif->SColorMap->Colors[i];
            const Rgb8 want = palette.colours[static_cast<size_t>(i)];
            EXPECT_EQ((Rgb8{got.Red, got.Green, got.Blue}), want) << "entry " << i;
        }
    }
}

TEST(GifWriter, RefusalsNameThePath) {
    test::TempFolder folder;
    std::filesystem::create_directory("folder");
    const Palette five = Colours(5);
    // The returned function runs only later, in the loop over the cases, so it captures path and
    // use by value; references to these parameters would dangle by then.
    const auto writeTo = [&](const std::string& path, std::function<void(GifWriter&)> use) {
        return [=] {
            GifWriter writer(path, 4, 3, five, 10);
            use(writer);
        };
    };
    Frame tooHigh(4, 3);
    // Five colours allow 0..4, so 5 is the first index refused. It sits in the last pixel, so a
    // check that stops early misses it.
    tooHigh.At(3, 2) = 5;
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string message;
    };
    // The values lie just past a limit where there is one: GIF stores sizes in 16 bits, so 65536
    // is one too many. The 3 x 4 frame has the same 12 pixels as the canvas, so comparing pixel
    // counts would not catch it. Frames are numbered from 1 in the messages.
    const Case cases[] = {
        {"a folder", [&] { GifWriter("folder", 4, 3, five, 10); }, "folder: cannot write: "},
        {"no width", [&] { GifWriter("w.gif", 0, 3, five, 10); },
         "w.gif: cannot write an animation of 0 x 3 pixels"},
        {"too tall", [&] { GifWriter("h.gif", 1, 65536, five, 10); },
         "h.gif: cannot write an animation of 1 x 65536 pixels"},
        {"no colours", [&] { GifWriter("c.gif", 4, 3, Palette{}, 10); },
         "c.gif: cannot write a palette of 0 colours"},
        {"negative delay", [&] { GifWriter("d.gif", 4, 3, five, -1); },
         "d.gif: cannot write a delay of -1"},
        {"frame of another size", writeTo("s.gif", [](GifWriter& w) { w.AddFrame(Frame(3, 4)); }),
         "s.gif: frame 1 is 3 x 4 pixels in an animation of 4 x 3"},
        {"index past the palette",
         writeTo("i.gif",
                 [&](GifWriter& w) {
                     w.AddFrame(Frame(4, 3));
                     w.AddFrame(tooHigh);
                 }),
         "i.gif: frame 2: index 5 is past the palette of 5 colours"},
        {"no frames", writeTo("n.gif", [](GifWriter& w) { w.Finish(); }),
         "n.gif: cannot write an animation of no frames"},
        {"a frame after the end",
         writeTo("e.gif",
                 [](GifWriter& w) {
                     w.AddFrame(Frame(4, 3));
                     w.Finish();
                     w.AddFrame(Frame(4, 3));
                 }),
         "e.gif: cannot add a frame to a finished animation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = test::ImageErrorOf(c.write);
        // Only the beginning is compared, since the message for the folder goes on with a reason
        // that the case does not list.
        EXPECT_TRUE(error.starts_with(c.message)) << error;
    }
    EXPECT_FALSE(folder.Exists("w.gif")) << "an animation refused is not begun";
}

TEST(GifWriter, AFullDiskIsReported) {
    test::TempFolder folder;
    // Noise does not compress: 100 frames of 200 x 200 run far past 64 KiB.
    const auto write = [] {
        GifWriter writer("full.gif", 200, 200, Colours(256), 5);
        Frame frame(200, 200);
        // The state carries on from frame to frame, so successive frames differ nearly everywhere
        // and their changed rectangles stay large. The fixed start makes each run write the same
        // data.
        uint32_t noise = 1;
        for (int i = 0; i < 100; ++i) {
            for (uint8_t& index : frame.Pixels()) {
                noise = noise * 1664525u + 1013904223u;
                // The top byte is used because the low bits of such a generator repeat after short
                // periods, which would let the frames compress.
                index = static_cast<uint8_t>(noise >> 24);
            }
            writer.AddFrame(frame);
        }
        writer.Finish();
    };
    // The 4,000,000 indices far exceed the 65,536 bytes allowed. The ending is the system's
    // wording for EFBIG, the error of a write past the size limit.
    EXPECT_EQ(test::ImageErrorUnderFileSizeLimit(64 * 1024, write),
              "full.gif: cannot write: File too large");
}

TEST(GifWriter, TheFileGetsTheUsualPermissionsNotPrivateOnes) {
    test::TempFolder folder;
    WriteAnimation("a.gif", {Frame(1, 1)}, Colours(2), 0);
    // The mask can be read only by setting another, so it is put back at once. With a mask of 022
    // the file should get 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status("a.gif").permissions(),
              static_cast<std::filesystem::perms>(0666 & ~mask));
}

// Both kinds of writer, to a sink and to a path, leave the block without Finish, and their
// destructors must neither complete the animation nor leave a file.
TEST(GifWriter, AnAnimationGivenUpHalfWayIsLetGo) {
    test::TempFolder folder;
    Bytes bytes;
    ByteSink sink = MemorySink(bytes);
    {
        GifWriter writer(sink, 4, 3, Colours(2), 10);
        writer.AddFrame(Frame(4, 3));
        GifWriter file("half.gif", 4, 3, Colours(2), 10);
        file.AddFrame(Frame(4, 3));
    }
    // No trailer: giflib reads the one frame but the bytes do not end as a GIF.
    sink.Flush();
    // Asserted because back() on an empty vector is undefined.
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.back(), 0x3B);
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "a file given up is not put in place";
}

}  // namespace
}  // namespace molvex::image
