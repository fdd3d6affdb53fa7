#pragma once
// What each fuzz target runs on one input, shared by the libFuzzer targets and by
// the test that replays every saved crash input. A run that ends the program (a
// run-time error report, Control-Break) is an expected outcome; a run that breaks
// one of the readers' promises aborts.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace molvex::fuzz {

// The input as a whole bitmap file: its two headers, the refusal check and, for a
// file the program would use, its palette.
void RunHeaderAndPalette(const uint8_t* data, size_t size);

// The first 8 bytes choose an info header (width, height, bit count, coding); the
// rest are the row data, read row by row as the viewer reads them.
void RunRowReader(const uint8_t* data, size_t size);

// The input as a colour-map file, loaded onto the display and listed.
void RunColorMap(const uint8_t* data, size_t size);

// The input as typed at a number prompt: parsed as a token, and read as a real or
// a whole number through line input.
void RunNumberReader(const uint8_t* data, size_t size);

// The input as any picture file, opened by the toolkit's picture reader and read
// row by row; a grey one through its grey rows as well.
void RunPictureReader(const uint8_t* data, size_t size);

// The first two bytes choose a small picture's size, the rest its colours, which
// are reduced to at most 256.
void RunColourReduction(const uint8_t* data, size_t size);

// An animated GIF made from the input (its size, palette, delay, frame coding and
// frames), written, read back by giflib and compared frame by frame.
void RunGifWriter(const uint8_t* data, size_t size);

// The input as molvex-hide's command line: the arguments are the pieces between NUL
// bytes.
void RunCommandLine(const uint8_t* data, size_t size);

// The first byte chooses a model format (STL, OBJ, PLY or OFF), the rest is the
// file: loaded, then drawn as a small depth map whose depths must lie in 0..1.
void RunModelLoader(const uint8_t* data, size_t size);

// The entry of a fuzz target by its name ("headers", "rows", "color_map",
// "numbers", "picture_reader", "colour_reduction", "gif_writer",
// "cli_options", "model_loader"), or null.
using Entry = void (*)(const uint8_t* data, size_t size);
Entry EntryNamed(std::string_view target);

}  // namespace molvex::fuzz
