#pragma once
// The settings record: file names, effect settings and the state flags.

#include <cstdint>
#include <string>
#include <string_view>

namespace molvex {

constexpr size_t kMaxFileNameLength = 12;
constexpr std::string_view kNulName = "NUL";

struct Settings {
    std::string inputName;
    std::string patternName;
    std::string outputName;
    std::string colorMapName;
    double zScale = 0;  // always a value of the 6-byte real format
    int16_t repeatScale = 0;
    int16_t maxRepeat = 0;
    std::string symmetry;  // "LTR", "SYMM" or "RTL"
    std::string hideType;  // "NORMAL" or "INVERT"
    bool outputReady = false;
    int16_t videoMode = 0;
    bool abortRequested = false;
    bool quitRequested = false;
};

extern Settings settings;

// Rounds a value to the 6-byte real format: 40 significant bits, ties away from
// zero; magnitudes below its smallest value become 0, above its largest saturate.
double ToReal48(double value);

// Clamps a pattern width into the range of maxRepeat.
int16_t ClampToInt16(long long value);

// Keeps at most 12 characters of a typed name.
std::string LimitFileName(std::string_view name);

// Turns a name into the first matching directory entry, or "NUL".
void ResolveFileName(std::string& name);

// Reads the pattern's headers into patternHeader and sets maxRepeat and
// repeatScale from its width.
void ReadPatternWidth();

}  // namespace molvex
