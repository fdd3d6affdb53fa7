#pragma once
// A colour picture as 256 colours at most: its own colours when it has no more,
// else a palette chosen by libimagequant, every pixel mapped to its nearest entry.

#include <string>

#include "image/image.h"

namespace molvex::image {

// The indices and palette of picture (its resolution is left unknown); name is for
// the ImageError thrown when libimagequant fails.
IndexedImage ReduceColours(ImageView<Rgb8> picture, const std::string& name);

}  // namespace molvex::image
