#pragma once
// Files kept in memory under a name, which the byte files open as they open files on
// disk: a batch hide gives the engine pictures it has decoded itself and takes the
// engine's output, without writing them to disk and reading them back.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace molvex {

// Makes name a file in memory holding bytes (replacing one of that name): opening
// name reads them, creating it starts it afresh, and what is written stays here.
void KeepInMemory(const std::string& name, std::vector<uint8_t> bytes = {});
// The file in memory of that exact name, or null when name is not one.
std::vector<uint8_t>* MemoryFile(const std::string& name);
// Takes the bytes out and makes name an ordinary file name again.
std::vector<uint8_t> TakeFromMemory(const std::string& name);

// A file in memory for as long as this lives.
class KeptInMemory {
  public:
    KeptInMemory() = default;
    KeptInMemory(std::string name, std::vector<uint8_t> bytes) : name_(std::move(name)) {
        KeepInMemory(name_, std::move(bytes));
    }
    ~KeptInMemory() {
        if (!name_.empty()) TakeFromMemory(name_);
    }
    KeptInMemory(KeptInMemory&& other) noexcept : name_(std::move(other.name_)) {
        other.name_.clear();
    }
    KeptInMemory& operator=(KeptInMemory&& other) noexcept {
        std::swap(name_, other.name_);
        return *this;
    }

    const std::string& Name() const { return name_; }
    // The bytes as they stand; the file stays.
    const std::vector<uint8_t>& Bytes() const { return *MemoryFile(name_); }

  private:
    std::string name_;
};

}  // namespace molvex
