#pragma once
// 3D model files read through assimp: OBJ, STL (text and binary), PLY, OFF, glTF and
// GLB, and every other format assimp knows.

#include <string>

#include "depth/mesh.h"

namespace molvex::depth {

// True when assimp reads files of this name's extension.
bool NamesModelFile(const std::string& path);

// The model's triangles, each node's meshes placed by the node's transforms, and
// polygons cut into fans of triangles (exact for the convex ones models are made of);
// points and lines are left out. Throws ImageError naming the file when it cannot be opened
// or read, or holds no triangles.
Mesh LoadModel(const std::string& path);

// The same from bytes in memory, for the fuzzer: the format told by hint (an
// extension in lower case, such as "stl"), and name the file named in messages.
Mesh LoadModelFromMemory(const void* bytes, size_t size, const std::string& hint,
                         const std::string& name);

}  // namespace molvex::depth
