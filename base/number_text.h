#pragma once
// Text read as a run of whole numbers, the way colour maps are read: numbers are
// separated by blanks (codes 32 and below, line ends included), and the text ends at
// its last byte or at a Ctrl-Z.

#include <cstddef>
#include <optional>
#include <string_view>

namespace molvex {

class NumberText {
  public:
    // text must outlive the reading.
    explicit NumberText(std::string_view text = {}) : text_(text) {}

    bool Eof() const;
    // Skips blanks, then reads the run of characters above 32 as a whole number
    // (ParseInteger). At the end of the text the number is 0; a run that is no
    // number gives nothing, and the reading stands behind it.
    std::optional<long long> ReadInteger();
    // Skips the rest of the line with its end: CR, LF or the pair CR LF.
    void ReadLn();

  private:
    std::string_view text_;
    size_t position_ = 0;
};

}  // namespace molvex
