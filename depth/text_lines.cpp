/*
 * Walks the text once, opening a line at each break and otherwise decoding one character onto the
 * last line. Every step moves on by at least one byte, so the walk ends on malformed input too.
 */
#include "depth/text_lines.h"

#include <cstddef>
#include <cstdint>

namespace molvex::depth {

namespace {

// The length of the UTF-8 sequence starting with lead, 0 for a byte no sequence starts
// with.
size_t SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF5) return 4;
    return 0;
}

// The character at text[at], moving at past it.
char32_t NextCharacter(std::string_view text, size_t& at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    const size_t length = SequenceLength(lead);
    if (length <= 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    // Keeps the lead's payload bits: for 0xC3 0xA9 the mask is 0x1F, which leaves 3, and the
    // second byte makes it 0xE9.
    char32_t character = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is passed, so the byte that broke the sequence is read afresh.
            ++at;
            return lead;
        }
        character = (character << 6) | (next & 0x3F);
    }
    at += length;
    return character;
}

}  // namespace

std::vector<std::u32string> TextLines(std::string_view text) {
    // Empty text still gives one empty line.
    std::vector<std::u32string> lines(1);
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {
            lines.emplace_back();
            ++at;
        } else if (text.substr(at, 2) == "\\n") {
            lines.emplace_back();
            at += 2;
        } else {
            lines.back().push_back(NextCharacter(text, at));
        }
    }
    return lines;
}

}  // namespace molvex::depth
