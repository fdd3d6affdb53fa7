#include "platform/memory_files.h"

#include <map>
#include <utility>

namespace molvex {

namespace {

// Node-based, so that an open file's bytes stay where they are while others come
// and go.
std::map<std::string, std::vector<uint8_t>>& Files() {
    static std::map<std::string, std::vector<uint8_t>> files;
    return files;
}

}  // namespace

void KeepInMemory(const std::string& name, std::vector<uint8_t> bytes) {
    Files()[name] = std::move(bytes);
}

std::vector<uint8_t>* MemoryFile(const std::string& name) {
    const auto found = Files().find(name);
    return found == Files().end() ? nullptr : &found->second;
}

std::vector<uint8_t> TakeFromMemory(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (const auto found = Files().find(name); found != Files().end()) {
        bytes = std::move(found->second);
        Files().erase(found);
    }
    return bytes;
}

}  // namespace molvex
