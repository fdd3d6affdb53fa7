#pragma once
// A message as the lines of characters it is drawn in.

#include <string>
#include <string_view>
#include <vector>

namespace molvex::depth {

// UTF-8 text split into lines at a newline or at the two characters "\n" (as typed
// on a shell's command line); a byte that is not valid UTF-8 stands for itself, as in
// Latin-1, so that no text is refused.
std::vector<std::u32string> TextLines(std::string_view text);

}  // namespace molvex::depth
