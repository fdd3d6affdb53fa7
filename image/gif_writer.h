#pragma once
// An animated GIF written frame by frame through giflib: one global palette, the
// same delay for every frame, looping for ever. Only the frame before the one being
// added is held: each frame after the first is written as the rectangle where it
// differs from that one, its unchanged pixels in it transparent when the palette
// leaves an entry free (fewer than 256 colours).

#include <cstdint>
#include <memory>
#include <string>

#include "image/byte_sink.h"
#include "image/image.h"

namespace molvex::image {

// How the frames after the first are written; both on unless measured against.
struct GifFrameCoding {
    bool changedRectangle = true;
    bool transparentUnchanged = true;
};

class GifWriter {
  public:
    // Writes to sink, which must outlive the writer; throws ImageError naming it when
    // it cannot, or when the size (1 to 65535 each way), the palette (1 to 256
    // colours) or the delay (0 to 65535) cannot be written.
    GifWriter(ByteSink& sink, int32_t width, int32_t height, const Palette& palette,
              int delayCentiseconds, GifFrameCoding coding = {});
    // Writes path as an OutputFile: it is put in place by Finish().
    GifWriter(const std::string& path, int32_t width, int32_t height, const Palette& palette,
              int delayCentiseconds, GifFrameCoding coding = {});
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // One frame of width x height indices below the palette's count, top row first.
    void AddFrame(const Image<uint8_t>& indices);
    // Writes the trailer and flushes the sink (and puts a path in place); throws
    // ImageError on failure.
    void Finish();

  private:
    void Start(int32_t width, int32_t height, const Palette& palette, int delayCentiseconds,
               GifFrameCoding coding);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace molvex::image
