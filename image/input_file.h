#pragma once
// Opening a picture to read. A FIFO, a terminal or a device would make opening or
// reading wait, perhaps for ever, and cannot be read twice or from any point, so
// the file is opened without waiting and refused unless it is a regular file.

#include <string>

namespace molvex::image {

// A descriptor open for reading, blocking again; throws ImageError naming path
// when it cannot be opened, is a folder or is not a regular file.
int OpenInputFile(const std::string& path);

}  // namespace molvex::image
