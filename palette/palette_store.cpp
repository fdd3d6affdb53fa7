/*
 * Keeps the palette read from a file and the one last given to the display, whose registers hold 6
 * bits per component. Colours from a bitmap, a colour-map file or the random generator all go
 * through SetDisplayColour, which sets the display first and screenPalette second. In the other
 * direction, ShownColours takes a snapshot of the display and KeepShownColours folds it into
 * screenPalette.
 */
#include "palette/palette_store.h"

#include <algorithm>

#include "base/colour_map.h"
#include "base/random_palette.h"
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
    // The low two bits repeat the component's top two: 32 gives 128 | 2 = 130, and 130 / 4 is 32
    // again.
    return static_cast<uint8_t>(sixBit << 2 | sixBit >> 4);
}

// Compares at the display's precision, so 200 to 203 all match a shown 50.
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
    // 4 bits give 1 << 4 = 16 entries, 8 or more give 256, and 0 gives 1; the max keeps a negative
    // count out of the shift.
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
        // Widening a matching entry would lose its low bits: a stored 201 is shown as 50, which
        // would come back as 203.
        if (Shows(screenPalette[static_cast<size_t>(i)], colour)) continue;
        SetPaletteEntry(i, Widened(colour.red), Widened(colour.green), Widened(colour.blue));
    }
}

void LoadColorMap() {
    TextReader file;
    file.Open(settings.colorMapName);
    const ColourMap map = ReadColourMap(file.Text());
    // Each entry reaches the display as soon as it is read, so a malformed number
    // further on leaves the entries before it applied.
    for (size_t i = 0; i < map.entries.size(); ++i) {
        const Rgb8 colour = map.entries[i];
        SetDisplayColour(static_cast<int>(i), colour.r, colour.g, colour.b);
    }
    if (map.malformed) file.FailOnNumber();
    file.Close();
}

void JitterComponent(int degree, uint8_t& component) {
    molvex::JitterComponent(degree, component, ProgramRandom());
}

void RandomizePalette(int degree) {
    const Palette palette = RandomPalette(degree, ProgramRandom());
    for (size_t i = 0; i < palette.colours.size(); ++i) {
        const Rgb8 colour = palette.colours[i];
        SetDisplayColour(static_cast<int>(i), colour.r, colour.g, colour.b);
    }
}

}  // namespace molvex
