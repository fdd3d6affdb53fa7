/*
 * Matches DOS wildcard patterns against directory entries and returns the hits in a stable order.
 * FindFiles splits the typed pattern with SplitFolder, tests entry names with WildcardMatch and
 * sorts with ListingOrder; FindFirstFile takes the head of that result. Nothing is kept between
 * calls, so a second search reads the folder again.
 */
#include "platform/dir_search.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/services.h"

namespace molvex {

namespace {

constexpr size_t kMaxEntryNameLength = 12;

char Upper(char c) {
    // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = Upper(c);
    return upper;
}

// Name and extension are the parts before and after the last dot.
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// '*' takes the rest of the part; '?' takes one character, or none once the part
// has run out, as the space-padded fields of DOS let it.
bool MatchPart(std::string_view pattern, std::string_view part) {
    size_t at = 0;
    for (char p : pattern) {
        if (p == '*') return true;
        if (p == '?') {
            if (at < part.size()) ++at;
            continue;
        }
        if (at >= part.size() || Upper(part[at]) != Upper(p)) return false;
        ++at;
    }
    // Characters left over mean no match: "AB" does not take "ABC", while "AB?" takes both "AB"
    // and "ABC".
    return at == part.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Without this case "*" would split into a name and an empty extension, and would match only
    // names that have no extension.
    if (pattern == "*") return true;
    const auto [patternName, patternExtension] = SplitExtension(pattern);
    const auto [entryName, entryExtension] = SplitExtension(name);
    return MatchPart(patternName, entryName) && MatchPart(patternExtension, entryExtension);
}

NameParts SplitFolder(std::string_view name) {
    std::string path(name);
    // There is one drive: "C:" names the current folder's.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        path.erase(0, 2);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    // "C:\MAPS\*.MAP" gives the folder "/MAPS" and the entry "*.MAP". A slash in first place stays
    // as the folder "/", since an empty folder would mean the current one.
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string JoinFolder(const std::string& folder, const std::string& entry) {
    if (folder.empty()) return entry;
    if (folder.back() == '/') return folder + entry;
    return folder + "/" + entry;
}

bool ListingOrder(const std::string& a, const std::string& b) {
    const std::string upperA = UpperCase(a), upperB = UpperCase(b);
    if (upperA != upperB) return upperA < upperB;
    // Names that differ only in case still get a fixed order, whatever order the directory returns
    // them in.
    return a < b;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

std::vector<std::string> FindFiles(std::string_view pattern) {
    const NameParts parts = SplitFolder(pattern);
    const std::filesystem::path folder = parts.folder.empty() ? "." : parts.folder;
    std::vector<std::string> found;
    std::error_code error;
    // A folder that cannot be read holds no entries, as DOS reports "no more files".
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // Only the total length is tested: eight characters, a dot and three more make 12.
        if (name.size() > kMaxEntryNameLength) continue;
        if (WildcardMatch(parts.entry, name)) found.push_back(std::move(name));
    }
    std::sort(found.begin(), found.end(), ListingOrder);
    return found;
}

std::optional<std::string> FindFirstFile(std::string_view pattern) {
    std::vector<std::string> found = FindFiles(pattern);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

long long DiskFree() {
    DiskSpace* disk = Platform().disk;
    return disk ? disk->FreeBytes() : -1;
}

}  // namespace molvex
