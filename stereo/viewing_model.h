#pragma once
// Where the two eyes meet a point of the hidden surface: the separation on the
// picture of the two pixels that show a point at depth z (0 the far plane, 1 the
// nearest), after Thimbleby, Inglis and Witten's model of single-image stereograms.
// The far plane repeats at the far separation; mu, the depth of field, says how far
// in front of it the near plane lies, as a share of the eyes' distance to the far
// plane.

namespace molvex::stereo {

struct ViewingModel {
    double farSeparation = 128;     // px between the partners of a point at z = 0
    double depthOfField = 1.0 / 3;  // mu, 0..1

    // s(z) = 2 R (1 - mu z) / (2 - mu z)
    double Separation(double z) const {
        const double muZ = depthOfField * z;
        return 2 * farSeparation * (1 - muZ) / (2 - muZ);
    }
    double NearSeparation() const { return Separation(1); }
};

// The far separation for a picture printed or shown at dpi dots per inch and seen
// with eyes eyeSeparationMm apart: half the eye separation, in pixels.
constexpr double kMillimetresPerInch = 25.4;
constexpr double FarSeparationFor(double eyeSeparationMm, double dpi) {
    return eyeSeparationMm / 2 / kMillimetresPerInch * dpi;
}

}  // namespace molvex::stereo
