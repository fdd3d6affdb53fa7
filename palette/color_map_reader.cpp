#include "palette/color_map_reader.h"

#include <algorithm>

#include "platform/files.h"

namespace molvex {

uint8_t ClampMapComponent(long long value) {
    return static_cast<uint8_t>(std::clamp<long long>(value, 0, 255));
}

ColorMapEntry ReadColorMapEntry(TextReader& map) {
    // The three numbers may be spread over several lines; only the rest of the line
    // holding the third is skipped.
    const long long red = map.ReadInteger();
    const long long green = map.ReadInteger();
    const long long blue = map.ReadInteger();
    map.ReadLn();
    return ColorMapEntry{.red = ClampMapComponent(red),
                         .green = ClampMapComponent(green),
                         .blue = ClampMapComponent(blue)};
}

}  // namespace molvex
