#include "base/number_text.h"

#include "base/whole_number.h"

namespace molvex {

namespace {
constexpr unsigned char kCtrlZ = 26;
constexpr unsigned char kBlank = 32;
}  // namespace

bool NumberText::Eof() const {
    return position_ >= text_.size() || static_cast<unsigned char>(text_[position_]) == kCtrlZ;
}

std::optional<long long> NumberText::ReadInteger() {
    while (!Eof() && static_cast<unsigned char>(text_[position_]) <= kBlank) ++position_;
    if (Eof()) return 0;
    const size_t start = position_;
    // Ctrl-Z is below 33, so it ends a number as a blank does.
    while (position_ < text_.size() && static_cast<unsigned char>(text_[position_]) > kBlank) {
        ++position_;
    }
    long long value = 0;
    if (!ParseInteger(text_.substr(start, position_ - start), value)) return std::nullopt;
    return value;
}

void NumberText::ReadLn() {
    // Files saved with any of the three line-end conventions read alike.
    while (!Eof() && text_[position_] != '\r' && text_[position_] != '\n') ++position_;
    if (Eof()) return;
    const bool carriageReturn = text_[position_] == '\r';
    ++position_;
    if (carriageReturn && !Eof() && text_[position_] == '\n') ++position_;
}

}  // namespace molvex
