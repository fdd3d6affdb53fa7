#pragma once
// A ceiling on the process's address space while a model file is read: assimp's
// readers size their arrays by counts in the file, and some of those counts (an
// index of billions in a PLY face) escape every check made before reading. Under the
// ceiling such a request fails at once with std::bad_alloc instead of taking the
// machine's memory.

#include <sys/resource.h>

#include <cstdint>

namespace molvex::depth {

// Holds the process's address space to what it uses now plus extra bytes, and gives
// the old limit back when it ends. It binds every thread, so it is held only where
// no other work runs (models are read in a child process of their own). A sanitizer
// build, which maps terabytes of shadow memory, is left unbounded.
class AddressSpaceBudget {
  public:
    explicit AddressSpaceBudget(uint64_t extra);
    ~AddressSpaceBudget();
    AddressSpaceBudget(const AddressSpaceBudget&) = delete;
    AddressSpaceBudget& operator=(const AddressSpaceBudget&) = delete;

  private:
    rlimit previous_{};
    bool held_ = false;
};

}  // namespace molvex::depth
