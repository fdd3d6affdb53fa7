#pragma once
// A pattern as at most 256 colours: an indexed picture keeps its indices and
// palette, a grey or colour one with no more than 256 colours keeps them exactly,
// and any other is reduced by libimagequant without dithering, so that the pattern's
// repeats still meet; or kept in full colour, where the caller can draw it so.

#include <string>
#include <variant>

#include "image/image.h"
#include "image/picture_reader.h"

namespace molvex::image {

// Reads the whole picture at path, keeping its resolution; throws ImageError naming
// path when it cannot be read, is larger than limits, or libimagequant fails.
IndexedImage ReadPattern(const std::string& path, ReadLimits limits = {4096, 4096});
// The same from a reader whose headers the caller has already looked at; it must
// not have given any rows yet.
IndexedImage ReadPattern(PictureReader& reader, const std::string& name);

// The same, except that a colour picture of more than 256 colours is kept in full
// colour, so that a stereogram may show every one of them.
std::variant<IndexedImage, RgbImage> ReadFullColourPattern(const std::string& path,
                                                           ReadLimits limits = {4096, 4096});

}  // namespace molvex::image
