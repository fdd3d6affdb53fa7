#pragma once
// One stereogram by the constrained method, from a depth map to a picture file: the
// viewing model's separations, the synthesis on every core, the colours the palette
// setting chooses, full colour reduced to a palette when asked, and the file written
// as PNG or BMP to a byte sink, or beside its path and renamed over it when whole.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "image/byte_sink.h"
#include "image/image.h"
#include "image/picture_reader.h"
#include "image/picture_signature.h"
#include "image/picture_writers.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/depth_rows.h"
#include "stereo/palette_choice.h"
#include "stereo/reduced_stereogram.h"
#include "stereo/viewing_model.h"

namespace molvex::stereo {

// A pattern picture, or random dots drawn afresh for each stereogram.
struct HidePattern {
    image::IndexedImage picture;  // unused for dots and when colours is set
    // A pattern of more colours than a palette holds, in full colour: its stereogram
    // keeps them unless the settings ask for a palette (HideSettings::reduceColours,
    // a palette choice other than the pattern's), which it is then reduced to first.
    image::RgbImage colours;
    int dots = 0;  // the dots' colours; 0 for the picture
};

// The repeat width of random dots when none is asked for.
constexpr double kDefaultDotsRepeat = 128;

struct HideSettings {
    // The far separation: half of eyeSeparationMm at dpi when both are set, else
    // repeatWidth, else the pattern's width (kDefaultDotsRepeat for dots).
    std::optional<double> repeatWidth;
    std::optional<double> eyeSeparationMm;
    std::optional<double> dpi;  // also the file's resolution; unset: the depth map's
    double depthOfField = 1.0 / 3;
    int oversample = 1;  // 1, 2, 4 or 8
    int threads = 0;     // 0: every core
    bool crossEyed = false;
    PaletteSetting palette;
    uint32_t seed = 0;  // draws the dots and a random palette
    // A picture written in 256 colours: a full-colour pattern reduced to them, and an
    // oversampled picture's averages reduced too.
    bool reduceColours = false;
    // Keep the picture's colours and the depths drawn, for MeasureHidden.
    bool keepForMeasuring = false;
};

// The far separation settings and pattern give, in px.
double FarSeparation(const HideSettings& settings, const HidePattern& pattern);

// A depth map file's rows, decoded on a worker of their own a few rows ahead of the
// synthesis when threads (0: every core) is above one. reader has read its headers
// and no row. Throws ImageError.
std::unique_ptr<DepthRows> OpenHideDepth(std::unique_ptr<image::PictureReader> reader, NearEnd near,
                                         int threads);

// The stereogram made, ready to be written.
class HiddenStereogram {
  public:
    // Reads every row of depth, in order, and draws it over pattern; name (the
    // output's) is for messages. Throws ImageError (the depth map's, the colour
    // map's, the colour reduction's) and std::invalid_argument for settings out of
    // range (see ConstrainedRowBuilder), or a depth map narrower than the far
    // separation. resolution is the depth map's, written unless settings.dpi is set.
    HiddenStereogram(DepthRows& depth, const HidePattern& pattern, const HideSettings& settings,
                     std::string name, image::Resolution resolution = {});
    // The same, keeping depth for as long as the stereogram lives.
    HiddenStereogram(std::unique_ptr<DepthRows> depth, const HidePattern& pattern,
                     const HideSettings& settings, std::string name,
                     image::Resolution resolution = {});
    // The same, written to path as Write(path, format) writes it: on more than one
    // thread, a bitmap's rows are written while later ones are being made.
    static std::unique_ptr<HiddenStereogram> MadeAndWritten(
        std::unique_ptr<DepthRows> depth, const HidePattern& pattern, const HideSettings& settings,
        const std::string& path, image::FileKind format, image::Resolution resolution = {});
    HiddenStereogram(const HiddenStereogram&) = delete;
    HiddenStereogram& operator=(const HiddenStereogram&) = delete;

    // The file's bytes into sink, as often as asked, until TakeColours (then
    // std::logic_error): format kPng or kBitmap (else std::invalid_argument). The
    // sink is left to its owner to flush; throws ImageError when it fails.
    void Write(image::ByteSink& sink, image::FileKind format);
    // The file at path, whole or not at all (see image::WriteOutput); throws ImageError.
    void Write(const std::string& path, image::FileKind format);

    // The synthesis's own settings: the viewing model drawn to, oversampling, eyes.
    const SynthesisSettings& Settings() const { return settings_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    SynthesisStats Stats() const;

    // What keepForMeasuring kept, once: the picture as written, in full colour (after
    // which it can no longer be written), and the depths drawn; empty without it.
    image::RgbImage TakeColours();
    // An oversampled picture reduced to a palette is made again as it is written,
    // from depth, which must then outlive the last Write; its colours and depths are
    // kept once it has been written.
    image::Image<float> TakeDepth();

  private:
    // Everything but the rows; a reduced picture is made as it is written.
    struct Unmade {};
    HiddenStereogram(DepthRows& depth, const HidePattern& pattern, const HideSettings& settings,
                     std::string name, image::Resolution resolution, Unmade);
    void Synthesize(DepthRows& depth);
    image::PngSettings PngSettings() const;  // of every PNG file written
    void SynthesizeWriting(DepthRows& depth, const std::string& path, image::FileKind format);
    PatternView Chosen() const;

    SynthesisSettings settings_;
    int32_t width_ = 0, height_ = 0;
    image::Resolution resolution_;
    void WriteReduced(image::ByteSink& sink, bool png);
    void ReleaseReduced();

    std::unique_ptr<DepthRows> ownedDepth_;  // first made, last gone
    image::IndexedImage chosen_;
    image::RgbImage chosenColours_;  // a full-colour pattern, drawn so
    Stereogram made_;
    std::optional<KeptDepthRows> keptRows_;
    std::optional<ReducedStereogram> reduced_;  // reads chosen_ and the depth rows
    image::RgbImage colours_;                   // a reduced picture's, for measuring
    image::Image<float> depth_;
    bool kept_ = false;
    bool coloursTaken_ = false;
};

}  // namespace molvex::stereo
