// What the depth-image capture and the random pattern share: both write their
// headers first, leave the palette area open while the rows go out, and fill it
// in once the recolouring has settled the colours.

#include <cstdint>

#include "bitmap/bitmap_format.h"
#include "engine/hide_output.h"
#include "generators/generators.h"
#include "palette/palette_store.h"
#include "platform/files.h"

namespace molvex {

namespace {
constexpr int64_t kPaletteOffset = kFileHeaderBytes + kInfoHeaderBytes;
}

void WriteGeneratedHeaders(ByteFile& file) {
    WriteFileHeader(file, currentHeader.file);
    WriteInfoHeader(file, currentHeader.info);
    file.Seek(currentHeader.file.bfOffBits);
}

// Generated files are always 8-bit, so the palette is the whole table, as the
// hidden output's is.
void WriteScreenPalette(ByteFile& file) {
    file.Seek(kPaletteOffset);
    WriteOutputPalette(file, screenPalette);
}

}  // namespace molvex
