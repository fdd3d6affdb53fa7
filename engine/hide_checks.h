#pragma once
// What a hide run checks before it shows anything: a run that cannot finish is
// refused on the text screen, before any file is created.

#include <string>

namespace molvex {

// Why writing the output would destroy one of the inputs, or empty. The null
// device never clashes.
std::string OutputNameClash(const std::string& inputName, const std::string& patternName,
                            const std::string& outputName);

// Why a run over these files and the current settings cannot be made, or empty.
// Reads the two files' headers (a missing file ends the program as any read does).
std::string HideRefusal(const std::string& inputName, const std::string& patternName,
                        const std::string& outputName);

}  // namespace molvex
