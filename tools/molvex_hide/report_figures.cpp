/*
 * Prints a picture's measured figures as lines of text: first the separations, depth levels,
 * hidden share and decoded share, then a warning for each limit that is crossed. The figures
 * arrive in pixels and are turned into millimetres only when a dpi is given; without one, the
 * warning that depends on real size is left out.
 */
#include "tools/molvex_hide/report_figures.h"

#include "stereo/viewing_model.h"
#include "tools/common/synthesis_values.h"

namespace molvex::cli {

namespace {

std::string Millimetres(double pixels, double dpi) {
    char text[32];
    // Pixels over dots per inch are inches: 300 px at 150 dpi are 2 inches, shown as 50.8 mm. The
    // dpi must not be zero.
    std::snprintf(text, sizeof text, "%.1f mm", pixels / dpi * stereo::kMillimetresPerInch);
    return text;
}

// The share is a fraction of one: 0.125 is shown as 12.5%.
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
    return text;
}

}  // namespace

void PrintReport(std::FILE* to, const std::string& name, const stereo::HideFigures& figures,
                 std::optional<double> dpi) {
    const auto line = [&](const std::string& text) {
        std::fprintf(to, "%s: %s\n", name.c_str(), text.c_str());
    };
    std::string separations = "far separation " + FormatPixels(figures.far);
    if (dpi) separations += " (" + Millimetres(figures.far, *dpi) + ")";
    separations += ", near " + FormatPixels(figures.near);
    if (dpi) separations += " (" + Millimetres(figures.near, *dpi) + ")";
    line(separations);
    line(std::to_string(figures.levels) + " depth levels");
    line(figures.hiddenShare ? Percent(*figures.hiddenShare) + " of pixels hidden from one eye"
                             : "hidden from one eye: not tracked by the classic method, which "
                               "links every pixel");
    // When there is no decoded share, decodeProblem has to hold the reason, since its text is
    // printed as it stands.
    line(figures.decodedShare
             ? Percent(*figures.decodedShare) + " of pixels decode within 1 px of their separation"
             : "decoded back: " + figures.decodeProblem);

    if (dpi) {
        const double farMm = figures.far / *dpi * stereo::kMillimetresPerInch;
        if (farMm > kTypicalEyeSeparationMm) {
            line("warning: the far separation of " + Millimetres(figures.far, *dpi) +
                 " is wider than eyes 63 mm apart: nobody can fuse it");
        }
    }
    if (figures.span < kFlattestSpan) {
        line("warning: the depth spans only " + FormatPixels(figures.span) +
             " of separation, under 3 px: too flat to see");
    }
    // The limit moves with the repeat width: at a far separation of 120 px, a jump of 30 px passes
    // and one of 31 px is warned about.
    if (figures.largestJump > figures.far / 4) {
        line("warning: the depth jumps by " + FormatPixels(figures.largestJump) +
             " between neighbouring pixels, more than a quarter of the repeat width: edges "
             "there break up into double images");
    }
}

}  // namespace molvex::cli
