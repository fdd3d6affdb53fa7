/*
 * Joins the path and problem here, so callers pass them apart.
 */
#include "image/image_error.h"

namespace molvex::image {

void FailImage(const std::string& path, const std::string& problem) {
    throw ImageError(path + ": " + problem);
}

}  // namespace molvex::image
