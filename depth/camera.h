#pragma once
// The camera a model is seen through: turned about the model's centre (the middle of
// its bounding box) by yaw and pitch, looking along -z, orthographic or with a
// perspective of a given field of view.

#include <optional>
#include <vector>

#include "depth/mesh.h"

namespace molvex::depth {

struct View {
    double yaw = 0;    // degrees; positive moves the camera round to the model's right (+x)
    double pitch = 0;  // degrees; positive raises it to look down on the model
    std::optional<double> perspective;  // the field of view in degrees; unset: orthographic
};

// A corner as the camera sees it: x right and y up on the image plane, and a key
// that varies linearly across each triangle's image and is larger nearer the camera
// (z towards the camera when orthographic; 1 / distance in perspective).
struct ViewedCorner {
    double x = 0, y = 0, key = 0;
};

// In perspective the camera stands where the model's bounding sphere just fills the
// field of view.
std::vector<ViewedCorner> ViewMesh(const Mesh& mesh, const View& view);

// How near a key's point is, in the model's units: larger nearer, linear in depth.
double NearnessOf(double key, const View& view);

// The middle of the mesh's bounding box.
Point3 CentreOf(const Mesh& mesh);

}  // namespace molvex::depth
