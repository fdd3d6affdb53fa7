#pragma once
// The DOS directory search: wildcard patterns over the current folder (or the
// folder a typed name names), directories included, names of up to 12 characters,
// in sorted order so that listings are stable.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace molvex {

// DOS matching: name and extension matched separately, '*' and '?', no case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Every entry that matches, as stored on disk, sorted.
std::vector<std::string> FindFiles(std::string_view pattern);
std::optional<std::string> FindFirstFile(std::string_view pattern);

// A typed name split into its folder ("" for the current one) and its last part.
// Backslashes separate folders as slashes do; a drive letter is dropped.
struct NameParts {
    std::string folder;
    std::string entry;
};
NameParts SplitFolder(std::string_view name);
std::string JoinFolder(const std::string& folder, const std::string& entry);

// The order of listings: upper-cased names in byte order, ties by the names.
bool ListingOrder(const std::string& a, const std::string& b);
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Free bytes of the current drive (the platform's answer), -1 when unknown.
long long DiskFree();

}  // namespace molvex
