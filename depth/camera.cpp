/*
 * Places a mesh's corners before a camera. ViewMesh takes each corner relative to the box centre,
 * turns it and, in perspective, divides by its depth from the camera. The result holds one entry
 * per corner in the mesh's order.
 */
#include "depth/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace molvex::depth {

namespace {

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The turn that brings the camera's place round to +z: about y by -yaw, then about x
// by pitch.
struct Turn {
    double cosYaw, sinYaw, cosPitch, sinPitch;

    explicit Turn(const View& view)
        : cosYaw(std::cos(Radians(view.yaw))),
          sinYaw(std::sin(Radians(view.yaw))),
          cosPitch(std::cos(Radians(view.pitch))),
          sinPitch(std::sin(Radians(view.pitch))) {}

    // With yaw 90 and pitch 0, (1, 0, 0) lands on (0, 0, 1), towards the camera.
    void Apply(double x, double y, double z, double out[3]) const {
        const double turnedX = x * cosYaw - z * sinYaw;
        const double turnedZ = x * sinYaw + z * cosYaw;
        out[0] = turnedX;
        out[1] = y * cosPitch - turnedZ * sinPitch;
        out[2] = y * sinPitch + turnedZ * cosPitch;
    }
};

double RadiusAbout(const Mesh& mesh, const Point3& centre) {
    double most = 0;
    for (const Point3& p : mesh.corners) {
        most = std::max(most, std::hypot(double{p.x} - centre.x, double{p.y} - centre.y,
                                         double{p.z} - centre.z));
    }
    return most;
}

}  // namespace

Point3 CentreOf(const Mesh& mesh) {
    // front() needs at least one corner; ViewMesh returns before this call when the mesh is empty.
    Point3 low = mesh.corners.front(), high = low;
    for (const Point3& p : mesh.corners) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
}

std::vector<ViewedCorner> ViewMesh(const Mesh& mesh, const View& view) {
    std::vector<ViewedCorner> viewed;
    if (mesh.corners.empty()) return viewed;
    viewed.reserve(mesh.corners.size());
    const Point3 centre = CentreOf(mesh);
    const Turn turn(view);
    double distance = 0;
    if (view.perspective) {
        // The floor keeps the distance above zero when all corners coincide, so the divisions by
        // away stay defined.
        const double radius = std::max(RadiusAbout(mesh, centre), 1e-30);
        // The edge of the view touches the sphere, hence sine and not tangent: radius 1 at 60
        // degrees gives distance 2.
        distance = radius / std::sin(Radians(*view.perspective) / 2);
    }
    for (const Point3& p : mesh.corners) {
        double turned[3];
        turn.Apply(double{p.x} - centre.x, double{p.y} - centre.y, double{p.z} - centre.z, turned);
        if (!view.perspective) {
            viewed.push_back({turned[0], turned[1], turned[2]});
            continue;
        }
        // turned[2] is at most the radius, which the distance exceeds for a field between 0 and
        // 180 degrees, so away stays positive.
        const double away = distance - turned[2];
        viewed.push_back({turned[0] / away, turned[1] / away, 1 / away});
    }
    return viewed;
}

double NearnessOf(double key, const View& view) {
    // Keys 0.5 and 0.25 give -2 and -4, so nearer stays larger.
    return view.perspective ? -1 / key : key;
}

}  // namespace molvex::depth
