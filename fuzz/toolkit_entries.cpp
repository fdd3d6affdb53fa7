// The toolkit's fuzz entries: the animated GIF writer, its file read back by
// giflib and drawn as a viewer draws it.

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "image/byte_sink.h"
#include "image/gif_writer.h"
#include "image/image_error.h"

namespace molvex::fuzz {

namespace {

using image::Image;

// Aborts instead of throwing, so the fuzzer sees a crash and the code after a call can rely on the
// condition.
void Check(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// The fuzz bytes taken in turn; zeros once they run out.
class ByteSource {
  public:
    ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Two bytes give 0 to 65535 and the remainder brings that under bound, which must be at least
    // 1. A bound of 65536 keeps the whole range.
    int Below(int bound) { return static_cast<int>((Byte() | (Byte() << 8)) % bound); }
    bool Empty() const { return at_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The written GIF in memory, read back by giflib from where the last read ended.
struct GifBytes {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    static int Read(GifFileType* gif, GifByteType* to, int count) {
        auto* from = static_cast<GifBytes*>(gif->UserData);
        // At the end of the bytes the count comes back short, then 0, which giflib takes as a
        // failed read. The position never passes bytes.size(), so the subtraction cannot wrap.
        const size_t taken = std::min(static_cast<size_t>(count), from->bytes.size() - from->at);
        std::memcpy(to, from->bytes.data() + from->at, taken);
        from->at += taken;
        return static_cast<int>(taken);
    }
};

// A frame from the bytes: the one before with a few pixels changed (what an
// animation mostly is), a rectangle filled, or every pixel from the bytes.
Image<uint8_t> NextFrame(ByteSource& bytes, const Image<uint8_t>& previous, int colours) {
    Image<uint8_t> frame = previous;
    const int32_t width = frame.Width(), height = frame.Height();
    const auto index = [&] { return static_cast<uint8_t>(bytes.Byte() % colours); };
    // Once the input has run out, this byte and the edit count are both 0, so the remaining frames
    // repeat the previous one unchanged.
    switch (bytes.Byte() % 3) {
        case 0:
            for (int edits = bytes.Byte() % 16; edits > 0; --edits) {
                frame.At(bytes.Below(width), bytes.Below(height)) = index();
            }
            break;
        case 1: {
            const int32_t left = bytes.Below(width), top = bytes.Below(height);
            // The bound is what is left of the row, at least 1 because left is below width: with
            // width 10 and left 7, Below(3) adds 0 to 2 and right is at most 9.
            const int32_t right = left + bytes.Below(width - left);
            const int32_t bottom = top + bytes.Below(height - top);
            const uint8_t fill = index();
            for (int32_t y = top; y <= bottom; ++y) {
                std::fill(frame.Row(y) + left, frame.Row(y) + right + 1, fill);
            }
            break;
        }
        default:
            for (uint8_t& pixel : frame.Pixels()) pixel = index();
    }
    return frame;
}

// The application extension before the first frame: loop for ever.
bool LoopsForEver(const SavedImage& first) {
    // giflib keeps an extension's further data as a block of its own after it, so the loop stops
    // one short of the end to leave that block in reach.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = first.ExtensionBlocks[i];
        if (block.Function != APPLICATION_EXT_FUNC_CODE || block.ByteCount != 11 ||
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) != 0) {
            continue;
        }
        const ExtensionBlock& count = first.ExtensionBlocks[i + 1];
        // The 3 bytes are a 1 and then the loop count, low byte first, where 0 means without end.
        return count.Function == CONTINUE_EXT_FUNC_CODE && count.ByteCount == 3 &&
               count.Bytes[0] == 1 && count.Bytes[1] == 0 && count.Bytes[2] == 0;
    }
    return false;
}

// The frames a viewer shows.
std::vector<Image<uint8_t>> ShownFrames(GifFileType* gif, int delay) {
    std::vector<Image<uint8_t>> shown;
    Image<uint8_t> canvas(gif->SWidth, gif->SHeight);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        Check(desc.Left >= 0 && desc.Top >= 0 && desc.Width > 0 && desc.Height > 0 &&
                  desc.Left + desc.Width <= gif->SWidth && desc.Top + desc.Height <= gif->SHeight,
              "each image lies on the screen");
        GraphicsControlBlock control{};
        Check(DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK, "a graphics control block");
        Check(control.DelayTime == delay, "the delay of every frame");
        // One canvas is carried from image to image without being cleared, which is what this
        // disposal mode calls for.
        Check(control.DisposalMode == DISPOSE_DO_NOT, "frames drawn over one another");
        Check(i > 0 || control.TransparentColor == NO_TRANSPARENT_COLOR,
              "the first frame is opaque");
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const uint8_t pixel = image.RasterBits[y * desc.Width + x];
                // NO_TRANSPARENT_COLOR is -1, which no 8-bit pixel equals, so an opaque image
                // overwrites its whole rectangle.
                if (pixel != control.TransparentColor)
                    canvas.At(desc.Left + x, desc.Top + y) = pixel;
            }
        }
        shown.push_back(canvas);
    }
    return shown;
}

}  // namespace

// Turns the bytes into the settings and frames of an animation, writes it to memory and compares
// what giflib reads back with what went in. The order in which bytes are taken is the input
// format: moving a read gives saved inputs another meaning.
void RunGifWriter(const uint8_t* data, size_t size) {
    GifBytes written;
    image::ByteSink sink = image::MemorySink(written.bytes, "fuzz.gif");
    ByteSource bytes(data, size);
    const int32_t width = 1 + bytes.Below(200);
    const int32_t height = 1 + bytes.Below(120);
    const int colours = 1 + bytes.Byte();
    const int delay = bytes.Below(65536);
    const uint8_t flags = bytes.Byte();
    const image::GifFrameCoding coding{(flags & 1) != 0, (flags & 2) != 0};
    // The six bits above the two coding flags give 1 to 12 frames: flags 47 sets both flags, and
    // 47 >> 2 is 11, so there are 12 frames.
    const int frameCount = 1 + (flags >> 2) % 12;
    image::Palette palette;
    palette.count = colours;
    for (int i = 0; i < colours; ++i) {
        palette.colours[static_cast<size_t>(i)] = {bytes.Byte(), bytes.Byte(), bytes.Byte()};
    }

    std::vector<Image<uint8_t>> frames;
    try {
        image::GifWriter writer(sink, width, height, palette, delay, coding);
        Image<uint8_t> frame(width, height);
        for (int i = 0; i < frameCount; ++i) {
            frame = NextFrame(bytes, frame, colours);
            writer.AddFrame(frame);
            frames.push_back(frame);
        }
        writer.Finish();
    } catch (const image::ImageError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        Check(false, "a valid animation is written");
    }

    int error = 0;
    GifFileType* gif = DGifOpen(&written, GifBytes::Read, &error);
    Check(gif != nullptr, "giflib opens the animation");
    Check(DGifSlurp(gif) == GIF_OK, "giflib reads the whole animation");
    Check(gif->SWidth == width && gif->SHeight == height, "the screen size");
    // Unchanged pixels need a spare index to stand for transparency, and 256 colours leave none
    // free.
    const bool transparency = coding.transparentUnchanged && colours < 256;
    // A GIF colour map holds a power of two of entries, from 2 up: 4 colours fit a map of 4, but
    // with the transparent index 5 are needed and the map has 8.
    int mapSize = 2;
    while (mapSize < colours + (transparency ? 1 : 0)) mapSize *= 2;
    Check(gif->SColorMap && gif->SColorMap->ColorCount == mapSize, "the colour map's size");
    for (int i = 0; i < colours; ++i) {
        const GifColorType colour = gif->SColorMap->Colors[i];
        const image::Rgb8 want = palette.colours[static_cast<size_t>(i)];
        Check(colour.Red == want.r && colour.Green == want.g && colour.Blue == want.b,
              "the palette's colours");
    }
    Check(gif->ImageCount == frameCount && LoopsForEver(gif->SavedImages[0]),
          "every frame, looping for ever");
    // The comparison is by index rather than by colour, as two palette entries may hold the same
    // colour.
    Check(ShownFrames(gif, delay) == frames, "the frames shown are the frames given");
    DGifCloseFile(gif, &error);
}

}  // namespace molvex::fuzz
