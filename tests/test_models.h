#pragma once
// 3D model fixtures written by the tests: an icosphere as OBJ text and a cube as a
// binary STL, with the corners they hold.

#include <string>
#include <vector>

#include "depth/mesh.h"

namespace molvex::test {

// The unit icosahedron split subdivisions times, every corner pushed out onto the
// unit sphere.
depth::Mesh Icosphere(int subdivisions);

// A cube from -1 to 1 along each axis, two triangles a face.
depth::Mesh Cube();

// The mesh as OBJ text (one "v" per corner, one "f" per triangle) and as a binary STL.
std::string ObjText(const depth::Mesh& mesh);
std::vector<uint8_t> BinaryStl(const depth::Mesh& mesh);

}  // namespace molvex::test
