#include "depth/model_header_checks.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <sstream>
#include <vector>

#include "image/image_error.h"

namespace molvex::depth {

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& problem) {
    image::FailImage(name, "cannot read the model: " + problem);
}

void RefuseCount(const std::string& name, const std::string& what, uint64_t count,
                 uint64_t fileSize) {
    if (count <= fileSize) return;
    if (count == std::numeric_limits<uint64_t>::max()) {
        Refuse(name, "its header counts more " + what + " than a number can hold");
    }
    Refuse(name, "its header counts " + std::to_string(count) + " " + what + " in a file of " +
                     std::to_string(fileSize) + " bytes");
}

// A whole number as text, the largest there is for one too long to hold (which the
// readers would wrap round); anything else is none (0, which no check refuses).
uint64_t CountOf(const std::string& word) {
    uint64_t count = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<uint64_t>::max();
    return count;
}

// Where the line "end_header" starts, as assimp's reader needs it: the word at the
// start of a line and the line ended after it (blanks may come between); npos when
// there is none.
size_t EndOfHeader(std::string_view head) {
    constexpr std::string_view kEnd = "end_header";
    for (size_t at = head.find(kEnd); at != std::string_view::npos; at = head.find(kEnd, at + 1)) {
        const bool lineStart = at > 0 && (head[at - 1] == '\n' || head[at - 1] == '\r');
        const size_t after = head.find_first_not_of(" \t", at + kEnd.size());
        const bool lineEnd =
            after != std::string_view::npos && (head[after] == '\n' || head[after] == '\r');
        if (lineStart && lineEnd) return at;
    }
    return std::string_view::npos;
}

void CheckPly(std::string_view head, uint64_t fileSize, const std::string& name) {
    const size_t end = EndOfHeader(head);
    if (end == std::string_view::npos) {
        Refuse(name, "its PLY header has no end_header line in its first 64 KB");
    }
    std::istringstream lines{std::string(head.substr(0, end))};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, element, count;
        if (words >> keyword >> element >> count && keyword == "element") {
            RefuseCount(name, "'" + element + "' elements", CountOf(count), fileSize);
        }
    }
}

// OFF and its kin (COFF, NOFF, STOFF, 4OFF, ...), as assimp's reader takes them: the
// word OFF within the first few letters.
bool IsOff(std::string_view head) {
    const size_t at = head.find("OFF");
    return at != std::string_view::npos && at <= 4;
}

// Read as OFF: a file named so (whose keyword assimp's reader does not insist on), or
// one that starts as one when its name does not tell.
bool ReadAsOff(std::string_view head, const ModelFormat& format) {
    return format.extension == "off" || (format.extension.empty() && IsOff(head));
}

// In an OFF file the vertex and face counts are the first two words after the
// keyword (if there is one) that are not in a comment.
void CheckOff(std::string_view head, uint64_t fileSize, const std::string& name) {
    std::istringstream lines{std::string(IsOff(head) ? head.substr(head.find("OFF") + 3) : head)};
    std::vector<std::string> counts;
    for (std::string line; counts.size() < 2 && std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; counts.size() < 2 && words >> word;) counts.push_back(word);
    }
    if (counts.size() > 0) RefuseCount(name, "vertices", CountOf(counts[0]), fileSize);
    if (counts.size() > 1) RefuseCount(name, "faces", CountOf(counts[1]), fileSize);
}

}  // namespace

// assimp's reader takes the magic word in any mix of cases ("plY" too).
bool IsPly(std::string_view head, const ModelFormat& format) {
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    return format.Is("ply") && head.size() >= 3 && lower(head[0]) == 'p' && lower(head[1]) == 'l' &&
           lower(head[2]) == 'y';
}

bool IsTextModel(std::string_view head, const ModelFormat& format) {
    if (IsPly(head, format)) {
        return head.substr(0, EndOfHeader(head)).find("format ascii") != std::string_view::npos;
    }
    return ReadAsOff(head, format);
}

void RefuseOverlongNumbers(std::string_view text, const std::string& name) {
    constexpr size_t kMostDigits = 18;
    size_t run = 0;
    bool fraction = false;  // digits after a decimal point may run on
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (!fraction && ++run > kMostDigits) {
                Refuse(name, "it holds a number of more than 18 digits");
            }
        } else {
            fraction = c == '.';
            run = 0;
        }
    }
}

void RefuseHostileHeader(std::string_view head, uint64_t fileSize, const ModelFormat& format,
                         const std::string& name) {
    if (IsPly(head, format)) {
        CheckPly(head, fileSize, name);
    } else if (ReadAsOff(head, format)) {
        CheckOff(head, fileSize, name);
    }
}

}  // namespace molvex::depth
