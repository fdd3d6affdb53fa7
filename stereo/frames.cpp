/*
 * Checks and expands names in which one '%' conversion stands for a frame number, and builds the
 * fixed names of written frames. The three scans over a name step over "%%" as a pair, and two of
 * them hand what follows any other '%' to one small parser. NumberedName does not validate, so a
 * name should pass NumberedNameProblem first.
 */
#include "stereo/frames.h"

#include <cstdio>

namespace molvex::stereo {

namespace {

// One conversion's spelling after its '%': "d", "4d" or "04d".
struct Conversion {
    bool zeroPadded = false;
    int width = 0;
    size_t length = 0;  // characters after the '%', 0 when there is no conversion
};

Conversion ReadConversion(std::string_view text) {
    Conversion conversion;
    size_t at = 0;
    if (at < text.size() && text[at] == '0') {
        conversion.zeroPadded = true;
        ++at;
    }
    // One digit at most is taken as width: "04d" gives width 4 and length 3, while "10d" stops at
    // the '0', finds no 'd' and keeps length 0.
    if (at < text.size() && text[at] >= '1' && text[at] <= '9') {
        conversion.width = text[at] - '0';
        ++at;
    }
    if (at < text.size() && text[at] == 'd') conversion.length = at + 1;
    return conversion;
}

}  // namespace

bool IsNumberedName(std::string_view name) {
    for (size_t at = 0; at < name.size(); ++at) {
        if (name[at] != '%') continue;
        if (at + 1 < name.size() && name[at + 1] == '%') {
            ++at;
            continue;
        }
        // Any unpaired '%' counts, even with no valid conversion after it; NumberedNameProblem
        // tells those apart.
        return true;
    }
    return false;
}

std::optional<std::string> NumberedNameProblem(std::string_view name) {
    int conversions = 0;
    for (size_t at = 0; at < name.size(); ++at) {
        if (name[at] != '%') continue;
        if (at + 1 < name.size() && name[at + 1] == '%') {
            ++at;
            continue;
        }
        const Conversion conversion = ReadConversion(name.substr(at + 1));
        if (conversion.length == 0) {
            return "a numbered name takes %d, %4d or %04d (widths 1 to 9) and %% for a "
                   "percent sign";
        }
        ++conversions;
        // Lands on the 'd', and the loop's own increment moves past it.
        at += conversion.length;
    }
    if (conversions != 1) return "a numbered name takes exactly one %d";
    return std::nullopt;
}

std::string NumberedName(std::string_view name, int number) {
    std::string result;
    for (size_t at = 0; at < name.size(); ++at) {
        if (name[at] != '%') {
            result += name[at];
            continue;
        }
        if (at + 1 < name.size() && name[at + 1] == '%') {
            result += '%';
            ++at;
            continue;
        }
        const Conversion conversion = ReadConversion(name.substr(at + 1));
        char digits[32];
        // The '*' takes the width from the argument, so width 4 with zero padding turns 7 into
        // "0007" and width 0 adds no padding. At most 11 characters result, well within the
        // buffer.
        std::snprintf(digits, sizeof digits, conversion.zeroPadded ? "%0*d" : "%*d",
                      conversion.width, number);
        result += digits;
        at += conversion.length;
    }
    return result;
}

std::string FrameFileName(int frame, std::string_view extension) {
    char name[32];
    // The buffer holds just the 'f', the number and the dot; the extension is appended as a
    // string, so its length is not limited by it.
    std::snprintf(name, sizeof name, "f%04d.", frame);
    return name + std::string(extension);
}

}  // namespace molvex::stereo
