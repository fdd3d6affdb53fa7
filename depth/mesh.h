#pragma once
// A 3D model as the depth renderer reads it: triangles, three corners each.

#include <vector>

namespace molvex::depth {

struct Point3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Point3&, const Point3&) = default;
};

// corners[3 i], [3 i + 1] and [3 i + 2] are triangle i's corners.
struct Mesh {
    std::vector<Point3> corners;
};

}  // namespace molvex::depth
