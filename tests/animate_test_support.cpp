/*
 * Two routes lead from a finished run back to palette indices: ReadIndexed takes one picture row
 * by row through image::PictureReader, and DecodeGif has giflib load a whole animation and then
 * replays it onto a single canvas. Both give a Frame, so a still and a frame of an animation
 * compare with ==. A GIF that cannot be read is recorded as a test failure and the caller still
 * gets a Gif, without frames. With joins argument lists for RunAnimate, and WriteFourColourPattern
 * makes a pattern file to name in them.
 */
#include "tests/animate_test_support.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "image/picture_reader.h"
#include "image/picture_writers.h"

namespace molvex::test {

// Runs the tool with no display, so that a test never opens a window.
ToolRun RunAnimate(const std::vector<std::string>& arguments) {
    return RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " +
                      ToolCommand("molvex-animate", arguments));
}

Frame ReadIndexed(const std::string& path) {
    image::PictureReader reader(path);
    const image::PictureInfo& info = reader.Info();
    EXPECT_EQ(info.kind, image::SampleKind::kIndexed) << path;
    Frame frame{info.width, info.height, {}};
    // ReadRow fills both buffers, three colour values and one index per pixel; the colours are
    // dropped.
    std::vector<uint16_t> rgb(static_cast<size_t>(info.width) * 3);
    std::vector<uint8_t> row(static_cast<size_t>(info.width));
    for (int y = 0; y < info.height; ++y) {
        reader.ReadRow(rgb.data(), row.data());
        frame.indices.insert(frame.indices.end(), row.begin(), row.end());
    }
    return frame;
}

Gif DecodeGif(const std::string& path) {
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    Gif gif;
    // No file is open here, so there is nothing to close; a failed DGifSlurp below has to close it
    // first.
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
    // The loop request spans two neighbouring blocks: the 11-byte application name, then a 1 and a
    // 16-bit repeat count, where 0 means for ever. Stopping at i + 1 < count keeps the look at the
    // second block inside the array.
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
    // One canvas serves the whole animation and is never cleared between frames, so pixels a frame
    // leaves out keep their earlier index.
    Frame canvas{file->SWidth, file->SHeight,
                 std::vector<uint8_t>(static_cast<size_t>(file->SWidth) * file->SHeight,
                                      static_cast<uint8_t>(file->SBackGroundColor))};
    for (int n = 0; n < file->ImageCount; ++n) {
        const SavedImage& image = file->SavedImages[n];
        findLoop(image.ExtensionBlocks, image.ExtensionBlockCount);
        GraphicsControlBlock control{};
        // A frame without a control block leaves these presets alone: delay 0, and a transparent
        // colour of -1, which no 8-bit index equals.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(file, n, &control);
        gif.delays.push_back(control.DelayTime);
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const uint8_t index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                if (index == control.TransparentColor) continue;
                // The frame's rectangle is placed by its offset: on a canvas 10 wide, Left 2 and
                // Top 1 put its first pixel at index 12.
                canvas.indices[static_cast<size_t>(d.Top + y) * canvas.width + d.Left + x] = index;
            }
        }
        gif.frames.push_back(canvas);
    }
    DGifCloseFile(file, &error);
    return gif;
}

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

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

}  // namespace molvex::test
