#pragma once
// A model read in a child process of its own. assimp's readers trust what a file
// says, and some malformed files make them read or write past their arrays: a crash,
// or a heap quietly corrupted for the rest of the run. In a child, such a reader takes
// down only the child; the file is refused and the program's memory is untouched.

#include <functional>
#include <string>

#include "depth/mesh.h"

namespace molvex::depth {

// The mesh read makes, made in a child process and handed back through a pipe. An
// ImageError or std::bad_alloc that read throws is thrown here as the same; a child
// that dies, or sends less than a whole mesh, gives an ImageError naming name.
Mesh ReadInChildProcess(const std::function<Mesh()>& read, const std::string& name);

}  // namespace molvex::depth
