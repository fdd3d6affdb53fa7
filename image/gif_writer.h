#pragma once
// An animated GIF written frame by frame through giflib: one global palette, the
// same delay for every frame, looping for ever. Only one frame is held at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "image/image.h"

namespace molvex::image {

class GifWriter {
  public:
    // Creates path; throws ImageError naming it when it cannot.
    GifWriter(const std::string& path, int32_t width, int32_t height, const Palette& palette,
              int delayCentiseconds);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // One frame of width x height indices, top row first.
    void AddFrame(const Image<uint8_t>& indices);
    // Writes the trailer and closes the file; throws ImageError on failure.
    void Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace molvex::image
