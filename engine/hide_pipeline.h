#pragma once
#include <string>

#include "bitmap/bitmap_format.h"

namespace molvex {

class ByteFile;

void HideImage(const std::string& inputName, const std::string& patternName,
               const std::string& outputName);
void StampCaption();
void DrawGuideMarks();

// How a hide run uses the screen.
enum class HideScreen {
    // Every row is drawn as it is made, with the progress dots, and the caption is
    // stamped on every row of the bottom band: the build the user watches.
    kShown,
    // Nobody watches: only the rows the caption's letters reach are drawn, stamped
    // and read back. The file is the same.
    kUnseen,
};

// The part of a hide that makes the file, shared by the H command and the batch
// tool. With graphics mode on, it opens the depth image and the pattern, creates the
// output, reads the headers and the pattern's palette (into currentHeader,
// patternHeader and filePalette) and makes the rows from the bottom up: each one
// synthesised, drawn (as screen says), stamped with the caption in the bottom band
// (when caption is set) and read back, then appended with its padding. It stops early when
// abortRequested is set between rows, and clears it. The output is left open; the
// returned headers describe the rows made and go to CompleteHiddenFile.
ImageHeader BuildHiddenRows(const std::string& inputName, const std::string& patternName,
                            const std::string& outputName, ByteFile& outputFile,
                            HideScreen screen = HideScreen::kShown, bool caption = true);

// Rewrites the output's headers and stores screenPalette as its palette, then
// closes it.
void CompleteHiddenFile(ByteFile& outputFile, const ImageHeader& header);

}  // namespace molvex
