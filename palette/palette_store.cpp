#include "palette/palette_store.h"

#include <algorithm>

#include "palette/color_map_reader.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/random.h"
#include "ui/settings.h"

namespace molvex {

PaletteTable filePalette{};
PaletteTable screenPalette{};

namespace {
constexpr int kPaletteSize = 256;

// 0 stays 0 and 63 becomes 255, and the top 6 bits are the display's again.
uint8_t Widened(uint8_t sixBit) {
    return static_cast<uint8_t>(sixBit << 2 | sixBit >> 4);
}

bool Shows(const PaletteEntry& entry, Rgb6 shown) {
    return entry.red / 4 == shown.red && entry.green / 4 == shown.green &&
           entry.blue / 4 == shown.blue;
}
}  // namespace

void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
    if (index < 0 || index >= kPaletteSize) return;
    screenPalette[static_cast<size_t>(index)] =
        PaletteEntry{.blue = blue, .green = green, .red = red, .reserved = 0};
}

void SetDisplayColour(int index, uint8_t red, uint8_t green, uint8_t blue) {
    // The display's registers hold 6 bits; the table keeps all 8.
    SetRGBPalette(index, red / 4, green / 4, blue / 4);
    SetPaletteEntry(index, red, green, blue);
}

void ApplyFilePalette() {
    const int bitCount = currentHeader.info.biBitCount;
    const int count = bitCount >= 8 ? kPaletteSize : 1 << std::max(bitCount, 0);
    for (int i = 0; i < count; ++i) {
        const PaletteEntry& entry = filePalette[static_cast<size_t>(i)];
        SetDisplayColour(i, entry.red, entry.green, entry.blue);
    }
}

ShownPalette ShownColours() {
    ShownPalette shown;
    for (int i = 0; i < kPaletteSize; ++i) shown[static_cast<size_t>(i)] = GetRGBPalette(i);
    return shown;
}

void KeepShownColours(const ShownPalette& shown) {
    for (int i = 0; i < kPaletteSize; ++i) {
        const Rgb6 colour = shown[static_cast<size_t>(i)];
        if (Shows(screenPalette[static_cast<size_t>(i)], colour)) continue;
        SetPaletteEntry(i, Widened(colour.red), Widened(colour.green), Widened(colour.blue));
    }
}

void LoadColorMap() {
    TextReader map;
    map.Open(settings.colorMapName);
    for (int i = 0; i < kPaletteSize; ++i) {
        // Once the text has ended every later entry is skipped, so stop here.
        if (map.Eof()) break;
        // Each entry reaches the display as soon as it is read, so a malformed number
        // further on leaves the entries before it applied.
        const ColorMapEntry colour = ReadColorMapEntry(map);
        SetDisplayColour(i, colour.red, colour.green, colour.blue);
    }
    map.Close();
}

void JitterComponent(int degree, uint8_t& component) {
    const int r = Random(2 * degree);
    // The sum is never negative for the degrees the program uses (at most 256); the
    // second modulo keeps larger ones wrapping the same way.
    const int stepped = (component + 256 + degree - r) % 256;
    component = static_cast<uint8_t>((stepped + 256) % 256);
}

void RandomizePalette(int degree) {
    // The draws come in a fixed order: the start colour's three, then for each
    // entry the component's and the step's.
    uint8_t red = static_cast<uint8_t>(Random(255));
    uint8_t green = static_cast<uint8_t>(Random(255));
    uint8_t blue = static_cast<uint8_t>(Random(255));
    for (int i = 0; i < kPaletteSize; ++i) {
        switch (Random(3) + 1) {
            case 1:
                JitterComponent(degree, red);
                break;
            case 2:
                JitterComponent(degree, green);
                break;
            default:
                JitterComponent(degree, blue);
                break;
        }
        SetDisplayColour(i, red, green, blue);
    }
}

}  // namespace molvex
