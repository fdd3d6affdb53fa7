#pragma once
// A picture that cannot be read or written. The message names the file and the
// problem on one line, ready to print after the tool's name.

#include <stdexcept>
#include <string>

namespace molvex::image {

class ImageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws ImageError with "path: problem".
[[noreturn]] void FailImage(const std::string& path, const std::string& problem);

}  // namespace molvex::image
