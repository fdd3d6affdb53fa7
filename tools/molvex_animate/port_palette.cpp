/*
 * Runs the program's own palette routines with no window behind them and hands the colours they
 * set to whichever presenter is attached. The constructor installs services whose surface is a
 * forwarding display, starts the graphics kernel and applies the pattern's palette; the destructor
 * takes this down again. Recolour turns a key into one of those routines, while Attach and Colours
 * read the result from screenPalette. Services, settings and palettes are global, so instances
 * alive together would share them.
 */
#include "tools/molvex_animate/port_palette.h"

#include <cstdio>
#include <memory>

#include "bitmap/bitmap_format.h"
#include "palette/palette_store.h"
#include "platform/graph.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "ui/settings.h"

namespace molvex::animate {

// The program's palette calls reach the display through the graphics kernel's
// presenter; this one passes the colours on and ignores the kernel's own screen,
// which the animation does not draw on.
class PortPalette::Display : public SurfacePresenter {
  public:
    bool Open(int, int) override { return true; }
    void SetPaletteEntry(int index, Rgb6 colour) override {
        // With nothing attached the colour goes no further; Attach later sends the table's entries
        // to a new target.
        if (target_) target_->SetPaletteEntry(index, colour);
    }
    void Present(const Framebuffer&) override {}
    void Close() override {}
    bool HasWindow() const override { return false; }

    // Not owned: detach with Attach(nullptr) before the presenter is destroyed if recolouring may
    // follow.
    SurfacePresenter* target_ = nullptr;
    Services previous_;
};

PortPalette::PortPalette(const image::Palette& pattern, std::string colourMap, uint32_t seed)
    : pattern_(pattern), display_(std::make_unique<Display>()) {
    // Kept before InstallServices replaces them, so that the destructor can put them back.
    display_->previous_ = Platform();
    Services services;
    services.surface = display_.get();
    InstallServices(services);
    int driver = kHardwareVga, mode = 0;
    InitGraph(driver, mode, "");
    Randomize(seed);
    settings.colorMapName = std::move(colourMap);
    // O restores the palette of "the last bitmap read": the pattern's.
    currentHeader.info.biBitCount = 8;
    for (int i = 0; i < 256; ++i) {
        const image::Rgb8 colour = pattern.colours[static_cast<size_t>(i)];
        filePalette[static_cast<size_t>(i)] =
            PaletteEntry{.blue = colour.b, .green = colour.g, .red = colour.r, .reserved = 0};
    }
    // Has to follow the loop above, which fills the palette it applies.
    ApplyFilePalette();
}

PortPalette::~PortPalette() {
    // The kernel is closed while the forwarding display is still installed; the earlier services
    // return after that.
    CloseGraph();
    InstallServices(display_->previous_);
}

void PortPalette::Attach(SurfacePresenter* display) {
    display_->target_ = display;
    if (!display) return;
    // A presenter attached late has missed the earlier calls, so all 256 entries are sent at once,
    // cut to 6 bits: 200 becomes 50.
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& entry = screenPalette[static_cast<size_t>(i)];
        display->SetPaletteEntry(
            i, Rgb6{static_cast<uint8_t>(entry.red / 4), static_cast<uint8_t>(entry.green / 4),
                    static_cast<uint8_t>(entry.blue / 4)});
    }
}

bool PortPalette::Recolour(int key) {
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    try {
        if (key >= '0' && key <= '8') {
            // The digit is a power of two: '0' gives 1, '3' gives 8 and '8' gives 256.
            RandomizePalette(1 << (key - '0'));
        } else if (key == 'M') {
            LoadColorMap();
        } else if (key == 'O') {
            ApplyFilePalette();
        }
    } catch (const ProgramEnd&) {
        // ProgramEnd would otherwise leave through the caller; here it becomes a plain failure. A
        // key that matches no branch changes nothing and still returns true.
        return false;
    }
    return true;
}

image::Palette PortPalette::Colours() const {
    image::Palette colours;
    colours.count = pattern_.count;
    for (int i = 0; i < colours.count; ++i) {
        const PaletteEntry& entry = screenPalette[static_cast<size_t>(i)];
        colours.colours[static_cast<size_t>(i)] = {entry.red, entry.green, entry.blue};
    }
    return colours;
}

bool ColourMapReadable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace molvex::animate
