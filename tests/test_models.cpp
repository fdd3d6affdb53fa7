/*
 * Builds triangle meshes and serialises them as OBJ text or binary STL bytes. A mesh is a flat
 * list of corners in which three in a row make a triangle, and corners shared by neighbouring
 * triangles are repeated. Both writers walk that list in steps of three, so triangle order and
 * corner order carry over to the output.
 */
#include "tests/test_models.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace molvex::test {

namespace {

using depth::Point3;

// Scales the point to length 1, so callers can pass any non-zero vector, such as the sum of two
// corners.
Point3 OnSphere(double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    return {static_cast<float>(x / length), static_cast<float>(y / length),
            static_cast<float>(z / length)};
}

// Shifts bytes out lowest first, whatever the host's byte order: 0x3F800000, the bits of 1.0f,
// becomes 00 00 80 3F.
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Put32(bytes, bits);
}

}  // namespace

depth::Mesh Icosphere(int subdivisions) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<std::array<Point3, 3>> faces;
    const Point3 v[12] = {OnSphere(-1, t, 0),  OnSphere(1, t, 0),   OnSphere(-1, -t, 0),
                          OnSphere(1, -t, 0),  OnSphere(0, -1, t),  OnSphere(0, 1, t),
                          OnSphere(0, -1, -t), OnSphere(0, 1, -t),  OnSphere(t, 0, -1),
                          OnSphere(t, 0, 1),   OnSphere(-t, 0, -1), OnSphere(-t, 0, 1)};
    const int indices[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (const auto& f : indices) faces.push_back({v[f[0]], v[f[1]], v[f[2]]});
    for (int level = 0; level < subdivisions; ++level) {
        std::vector<std::array<Point3, 3>> finer;
        for (const auto& [a, b, c] : faces) {
            // The sum of two corners needs no halving, since OnSphere divides the length out.
            // Swapping p and q gives the same result, so two triangles sharing an edge get
            // identical midpoints and no crack opens.
            const auto mid = [](const Point3& p, const Point3& q) {
                return OnSphere(double{p.x} + q.x, double{p.y} + q.y, double{p.z} + q.z);
            };
            const Point3 ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            // Three corner triangles and the middle one, each in the parent's winding. The count
            // grows fourfold per level: 20 faces become 80, then 320 after two levels.
            finer.push_back({a, ab, ca});
            finer.push_back({b, bc, ab});
            finer.push_back({c, ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces = std::move(finer);
    }
    depth::Mesh mesh;
    for (const auto& face : faces)
        mesh.corners.insert(mesh.corners.end(), face.begin(), face.end());
    return mesh;
}

depth::Mesh Cube() {
    depth::Mesh mesh;
    // Each face as two triangles of its four corners, for the axis it faces along.
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            const auto corner = [&](float u, float v) {
                float p[3];
                p[axis] = side;
                // The other two axes follow cyclically: for axis 1 and side 1, corner(1, -1) puts
                // u in z and v in x, giving (-1, 1, 1).
                p[(axis + 1) % 3] = u;
                p[(axis + 2) % 3] = v;
                return Point3{p[0], p[1], p[2]};
            };
            const Point3 q[4] = {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
            for (const int i : {0, 1, 2, 0, 2, 3}) mesh.corners.push_back(q[i]);
        }
    }
    return mesh;
}

std::string ObjText(const depth::Mesh& mesh) {
    std::string text;
    for (const Point3& p : mesh.corners) {
        text += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) +
                "\n";
    }
    // Written as i + 2 < size because size - 2 would wrap around for an empty mesh. OBJ indices
    // count from 1, so the triangle at i = 3 becomes "f 4 5 6".
    for (size_t i = 0; i + 2 < mesh.corners.size(); i += 3) {
        text += "f " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " " +
                std::to_string(i + 3) + "\n";
    }
    return text;
}

// 80 header bytes, the triangle count, then per triangle a normal, three corners and
// two attribute bytes: 50 bytes, little-endian.
std::vector<uint8_t> BinaryStl(const depth::Mesh& mesh) {
    std::vector<uint8_t> bytes(80, 0);
    // Matches the loop below, which also drops an incomplete last triangle. A cube has 36 corners,
    // so 12 triangles and 84 + 12 * 50 = 684 bytes.
    Put32(bytes, static_cast<uint32_t>(mesh.corners.size() / 3));
    for (size_t i = 0; i + 2 < mesh.corners.size(); i += 3) {
        for (int n = 0; n < 3; ++n) PutFloat(bytes, 0);
        for (size_t c = 0; c < 3; ++c) {
            const Point3& p = mesh.corners[i + c];
            PutFloat(bytes, p.x);
            PutFloat(bytes, p.y);
            PutFloat(bytes, p.z);
        }
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

}  // namespace molvex::test
