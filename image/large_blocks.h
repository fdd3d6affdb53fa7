#pragma once
// Memory for large pictures in the system's huge pages where it offers them: a
// 4096 x 4096 picture is then a handful of pages instead of thousands, each first
// touched and at last given back at a fraction of the cost.

#include <cstddef>

namespace molvex::image {

// Blocks at least this large are given huge pages.
inline constexpr size_t kLargeBlockBytes = size_t{8} << 20;

// bytes (at least kLargeBlockBytes) aligned to a huge page; throws std::bad_alloc.
void* AllocateLargeBlock(size_t bytes);
// A block from AllocateLargeBlock.
void FreeLargeBlock(void* block) noexcept;

}  // namespace molvex::image
