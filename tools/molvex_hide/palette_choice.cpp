#include "tools/molvex_hide/palette_choice.h"

#include "palette/palette_store.h"
#include "platform/graph.h"
#include "platform/random.h"
#include "tools/molvex_hide/run_ends.h"
#include "tools/molvex_hide/scratch_files.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex::cli {

namespace {

// The palette calls set the display's registers too, so they want a screen: the
// smallest mode does.
int SmallestMode() {
    return 0;
}

image::Palette FromScreenPalette() {
    image::Palette palette;
    palette.count = static_cast<int>(palette.colours.size());
    for (size_t i = 0; i < palette.colours.size(); ++i) {
        const PaletteEntry& entry = screenPalette[i];
        palette.colours[i] = image::Rgb8{entry.red, entry.green, entry.blue};
    }
    return palette;
}

}  // namespace

image::Palette ChosenPalette(const HideOptions& options, uint32_t seed,
                             const image::Palette& pattern, BatchServices& services) {
    if (options.palette == PaletteChoice::kPattern) return pattern;
    const std::string mapName =
        options.palette == PaletteChoice::kColourMap ? FileLayerName(options.colourMapFile) : "";
    image::Palette chosen;
    RunReportingEnds(services, {{mapName, options.colourMapFile}}, [&] {
        ResetProgramState();
        RegisterBGIdriver();
        InstallUserDriver("SVGA256", SmallestMode);
        int driver = 0, mode = 0;
        InitGraph(driver, mode, "");
        if (options.palette == PaletteChoice::kRandom) {
            Randomize(seed);
            RandomizePalette(1 << options.randomDigit);
        } else {
            for (size_t i = 0; i < pattern.colours.size(); ++i) {
                const image::Rgb8 colour = pattern.colours[i];
                SetDisplayColour(static_cast<int>(i), colour.r, colour.g, colour.b);
            }
            settings.colorMapName = mapName;
            LoadColorMap();
        }
        chosen = FromScreenPalette();
        CloseGraph();
    });
    return chosen;
}

}  // namespace molvex::cli
