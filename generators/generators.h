#pragma once
// The standard-file generators.

namespace molvex {

class ByteFile;

void DrawStandardShape();
// The shape of a key of the shape menu, either case, on a cleared screen; any other
// key leaves the screen clear. The sample folder's depth image is the doughnut, D.
void DrawShape(int key);
void GenerateDepthFile();
void GeneratePatternFile();
void GenerateColorMap();

// The two bitmap generators write their files alike: the headers of currentHeader,
// then the rows from bfOffBits on, and last the palette once the user has chosen it.
void WriteGeneratedHeaders(ByteFile& file);
// screenPalette as the file's palette at byte 54: all 256 entries, entry 0 first.
void WriteScreenPalette(ByteFile& file);

}  // namespace molvex
