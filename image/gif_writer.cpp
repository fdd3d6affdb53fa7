/*
 * Writes an animation that loops for ever as a GIF, through giflib, to a caller's byte sink or to
 * a file of its own. Construction checks the limits and puts out the header, colour map and loop
 * extension. AddFrame then codes each frame, whole or against the one before, and Finish closes
 * the stream, flushes the sink and commits an owned file. These steps share one State, whose flags
 * refuse calls made after a failed write or after Finish.
 */
#include "image/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "image/frame_changes.h"
#include "image/image_error.h"
#include "image/output_file.h"

namespace molvex::image {

namespace {

constexpr int32_t kMaxSide = 65535;
constexpr int kMaxDelay = 65535;
constexpr int kMaxColours = 256;
constexpr int kGraphicsControlBytes = 4;
// The application extension viewers read as "loop this many times", 0 for ever.
constexpr GifByteType kLoopApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr GifByteType kLoopForEver[] = {1, 0, 0};

// The format knows colour maps of 2, 4, ... 256 entries only.
int MapSizeFor(int entries) {
    // Doubles from 2 until the entries fit: 1 gives 2, 5 gives 8, 200 gives 256.
    int size = 2;
    while (size < entries) size *= 2;
    return size;
}

std::string SizeText(int32_t width, int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

// What lasts between calls. giflib keeps a plain pointer to it for Write, so it must stay at one
// address while gif is open.
struct GifWriter::State {
    State(ByteSink& to, std::unique_ptr<OutputFile> owned) : file(std::move(owned)), sink(to) {}
    ~State() {
        // An animation given up half way: giflib is let go without a word more
        // reaching the file.
        abandoned = true;
        // Closing makes giflib put out its last bytes; Write answers 0 for them because abandoned
        // is already set. After Finish gif is null and nothing is left to close.
        if (gif) EGifCloseFile(gif, nullptr);
    }

    // For failures of the output: broken stays set, so later AddFrame and Finish calls are refused
    // rather than adding to a damaged stream.
    [[noreturn]] void Fail(int error) {
        broken = true;
        sink.Fail(GifErrorString(error));
    }
    void Check(int result) {
        if (result == GIF_ERROR) Fail(gif->Error);
    }
    // For calls that cannot be carried out. It leaves broken alone, so after a frame of the wrong
    // size, for one, a right one can still be added.
    [[noreturn]] void Refuse(const std::string& problem) { FailImage(sink.Name(), problem); }

    // giflib's output: a count short of the bytes given is a failed write.
    static int Write(GifFileType* gif, const GifByteType* bytes, int count) {
        // UserData is the State handed to EGifOpen.
        auto* state = static_cast<State*>(gif->UserData);
        if (state->abandoned) return 0;
        return state->sink.TryWrite(bytes, static_cast<size_t>(count)) ? count : 0;
    }

    std::unique_ptr<OutputFile> file;  // when the writer was given a path
    ByteSink& sink;
    GifFileType* gif = nullptr;
    bool abandoned = false;
    bool broken = false;
    bool finished = false;
    int32_t width = 0, height = 0;
    int colours = 0;
    int delay = 0;
    // The palette index meaning "as in the frame before", one past the real colours, or giflib's
    // mark for none.
    int transparent = NO_TRANSPARENT_COLOR;
    GifFrameCoding coding;
    int frames = 0;
    Image<uint8_t> previous;  // only when frames are coded against it
    std::vector<GifByteType> row;
};

GifWriter::GifWriter(ByteSink& sink, int32_t width, int32_t height, const Palette& palette,
                     int delayCentiseconds, GifFrameCoding coding) {
    state_ = std::make_unique<State>(sink, nullptr);
    Start(width, height, palette, delayCentiseconds, coding);
}

GifWriter::GifWriter(const std::string& path, int32_t width, int32_t height, const Palette& palette,
                     int delayCentiseconds, GifFrameCoding coding) {
    auto file = std::make_unique<OutputFile>(path);
    // Taken before file is moved from. Moving the pointer leaves the OutputFile where it is, so
    // the reference stays good.
    ByteSink& sink = file->Sink();
    state_ = std::make_unique<State>(sink, std::move(file));
    Start(width, height, palette, delayCentiseconds, coding);
}

void GifWriter::Start(int32_t width, int32_t height, const Palette& palette, int delayCentiseconds,
                      GifFrameCoding coding) {
    const std::string& path = state_->sink.Name();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        FailImage(path, "cannot write an animation of " + SizeText(width, height) +
                            " pixels; 1 to 65535 each way are possible");
    }
    if (palette.count < 1 || palette.count > kMaxColours) {
        FailImage(path, "cannot write a palette of " + std::to_string(palette.count) +
                            " colours; 1 to 256 are possible");
    }
    if (delayCentiseconds < 0 || delayCentiseconds > kMaxDelay) {
        FailImage(path, "cannot write a delay of " + std::to_string(delayCentiseconds) +
                            " hundredths of a second; 0 to 65535 are possible");
    }
    State* state = state_.get();
    state->width = width;
    state->height = height;
    state->colours = palette.count;
    state->delay = delayCentiseconds;
    state->coding = coding;
    // The transparent index needs a free place after the colours: 200 colours give index 200. A
    // full palette of 256 has none, so there the wish is dropped and unchanged pixels are written
    // as they are.
    if (coding.transparentUnchanged && palette.count < kMaxColours) {
        state->transparent = palette.count;
    }
    state->row.resize(static_cast<size_t>(width));

    // Our own output rather than giflib's file: the file gets the permissions a new
    // file gets here (giflib's are private), and a failed write keeps its reason.
    int error = 0;
    state->gif = EGifOpen(state, State::Write, &error);
    if (!state->gif) state->Fail(error);
    // The header goes out with the screen description, so the version that allows extensions has
    // to be chosen before it.
    EGifSetGifVersion(state->gif, true);
    // The transparent index counts as an entry: 16 colours take a map of 16 without it, but 17
    // entries and so a map of 32 with it. Entries past the palette stay black.
    const int mapSize = MapSizeFor(palette.count + (state->transparent >= 0 ? 1 : 0));
    std::vector<GifColorType> colours(static_cast<size_t>(mapSize));
    for (int i = 0; i < palette.count; ++i) {
        const Rgb8 colour = palette.colours[static_cast<size_t>(i)];
        colours[static_cast<size_t>(i)] = GifColorType{colour.r, colour.g, colour.b};
    }
    // giflib keeps a copy of the map it is given.
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    if (!map) state->Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    const int described = EGifPutScreenDesc(state->gif, width, height, 8, 0, map);
    GifFreeMapObject(map);
    // Checked only after the map is freed, since Check may not return.
    state->Check(described);
    // One extension in the order the format asks for: the leader, the application's name, the loop
    // count, then the trailer.
    state->Check(EGifPutExtensionLeader(state->gif, APPLICATION_EXT_FUNC_CODE));
    state->Check(EGifPutExtensionBlock(state->gif, sizeof kLoopApplication, kLoopApplication));
    state->Check(EGifPutExtensionBlock(state->gif, sizeof kLoopForEver, kLoopForEver));
    state->Check(EGifPutExtensionTrailer(state->gif));
}

GifWriter::~GifWriter() = default;

// Checks the frame before writing any of it, so a refused frame leaves the stream as it was. Then
// come the graphics control block, the image description and the rows, in that order, since the
// control block applies to the image that follows it.
void GifWriter::AddFrame(const Image<uint8_t>& frame) {
    State& state = *state_;
    if (state.broken) state.Refuse("cannot write: an earlier write failed");
    if (state.finished) state.Refuse("cannot add a frame to a finished animation");
    const int number = state.frames + 1;
    if (frame.Width() != state.width || frame.Height() != state.height) {
        state.Refuse("frame " + std::to_string(number) + " is " +
                     SizeText(frame.Width(), frame.Height()) + " pixels in an animation of " +
                     SizeText(state.width, state.height));
    }
    const auto& pixels = frame.Pixels();
    const int highest = *std::max_element(pixels.begin(), pixels.end());
    // An index equal to the colour count is refused too: it may be the transparent one, and would
    // then show the old pixel instead of a colour.
    if (highest >= state.colours) {
        state.Refuse("frame " + std::to_string(number) + ": index " + std::to_string(highest) +
                     " is past the palette of " + std::to_string(state.colours) + " colours");
    }

    // The first frame has nothing to be compared with, so it is written whole and without
    // transparency.
    const bool againstPrevious = state.frames > 0;
    PixelRectangle area{0, 0, state.width, state.height};
    if (againstPrevious && state.coding.changedRectangle) {
        area = ChangedRectangle(state.previous, frame);
        // A frame that changes nothing still shows for its delay.
        if (area.Empty()) area = {0, 0, 1, 1};
    }
    const bool transparent = againstPrevious && state.transparent >= 0;

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // the next frame is drawn over this one
    control.UserInputFlag = false;
    control.DelayTime = state.delay;
    control.TransparentColor = transparent ? state.transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[kGraphicsControlBytes];
    EGifGCBToExtension(&control, extension);
    state.Check(EGifPutExtension(state.gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));
    state.Check(
        EGifPutImageDesc(state.gif, area.left, area.top, area.width, area.height, false, nullptr));
    for (int32_t y = area.top; y < area.top + area.height; ++y) {
        const uint8_t* now = frame.Row(y) + area.left;
        GifByteType* out = state.row.data();
        if (transparent) {
            const uint8_t* before = state.previous.Row(y) + area.left;
            for (int32_t x = 0; x < area.width; ++x) {
                // Unchanged pixels let the frame before show through, and their long runs of one
                // value compress well. With transparent index 16, a row 3 4 7 over 3 3 7 is
                // written as 16 4 16.
                out[x] = now[x] == before[x] ? static_cast<GifByteType>(state.transparent) : now[x];
            }
        } else {
            // EGifPutLine takes a pointer it may write through, so it gets a copy and the caller's
            // frame stays untouched.
            std::copy_n(now, area.width, out);
        }
        state.Check(EGifPutLine(state.gif, out, area.width));
    }
    // Replaced only once the rows are out, as they were compared with the old copy. The whole
    // frame is kept even when a small rectangle was written, since the next comparison covers
    // every pixel.
    if (state.coding.changedRectangle || state.transparent >= 0) state.previous = frame;
    ++state.frames;
}

void GifWriter::Finish() {
    State& state = *state_;
    if (state.broken) state.Refuse("cannot write: an earlier write failed");
    if (state.finished) state.Refuse("the animation is finished already");
    if (state.frames == 0) state.Refuse("cannot write an animation of no frames");
    // Set before the close, so a Finish that fails cannot be tried again.
    state.finished = true;
    int error = 0;
    // giflib frees its state whether or not the close succeeds.
    if (EGifCloseFile(std::exchange(state.gif, nullptr), &error) != GIF_OK) state.Fail(error);
    state.sink.Flush();
    // Comes last, so an owned file is committed only when the close and the flush have gone
    // through.
    if (state.file) state.file->Commit();
}

}  // namespace molvex::image
