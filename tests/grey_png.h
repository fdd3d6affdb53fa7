#pragma once
// Reading back the depth picture a tool wrote: an 8-bit grey PNG file.

#include <string>

#include "image/image.h"

namespace molvex::test {

// The picture, with gtest failures where it is not 8-bit grey.
image::GreyImage ReadGreyPng(const std::string& path);

}  // namespace molvex::test
