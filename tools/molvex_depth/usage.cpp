// The words of molvex-depth --help and --version.

#include "tools/common/depth_source_options.h"
#include "tools/molvex_depth/cli_options.h"

namespace molvex::depth_cli {

// The first literal is wrapped in std::string because + cannot join two literals. The string is
// built at start-up, so initialisers of globals in other files must not read it. The doubled
// backslash prints as one, showing the \n that a user types.
const std::string kUsage =
    std::string(
        "Usage: molvex-depth [OPTION]... SOURCE OUTPUT.png\n"
        "Draw a depth map from text or a 3D model, as a 16-bit grey PNG file, white\n"
        "nearest, for molvex-hide, molvex-animate or any other stereogram maker.\n"
        "\n"
        "SOURCE is one of:\n"
        "  text:WORDS   the words in relief, nearest, over a far background, centred\n"
        "               and as large as fit; \\n starts a new line\n"
        "  MODEL        a 3D model file (OBJ, STL, PLY, OFF, glTF, GLB, 3DS, DAE\n"
        "               and the other formats assimp reads), fitted to the picture,\n"
        "               its nearest point white and the background black\n"
        "\n"
        "Options:\n") +
    cli::kDepthSourceUsage +
    "  --threads=N         draw on N threads (default every core)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 a source that cannot be drawn or an output that cannot be\n"
    "written, 2 bad usage.\n";

// A const at namespace scope is private to its file unless first declared extern; the included
// header does that, which lets main.cpp link to it.
const char kVersion[] = "molvex-depth (MOLVEX) 2.0\n";

}  // namespace molvex::depth_cli
