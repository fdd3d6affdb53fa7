#include "image/large_blocks.h"

#include <sys/mman.h>

#include <new>

namespace molvex::image {

namespace {

// The huge page of x86-64 and of most other systems with 4 KB pages.
constexpr size_t kHugePageBytes = size_t{2} << 20;

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
    void* block = ::operator new (bytes, std::align_val_t{kHugePageBytes});
    // Only advice: where huge pages are not to be had the block keeps small ones.
    (void)::madvise(block, bytes / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);
    return block;
}

void FreeLargeBlock(void* block) noexcept {
    ::operator delete (block, std::align_val_t{kHugePageBytes});
}

}  // namespace molvex::image
