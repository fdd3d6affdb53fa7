#pragma once
// An allocator whose new elements are left as the allocation had them rather than
// value-initialised, so that a picture whose every pixel is about to be written is
// not first cleared on one thread. The pages are then first touched by whichever
// threads write them. Large blocks are given huge pages (see large_blocks.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "image/large_blocks.h"

namespace molvex::image {

template <typename T>
struct UnfilledAllocator : std::allocator<T> {
    UnfilledAllocator() = default;
    template <typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count < kLargeBlockBytes / sizeof(T)) return std::allocator<T>::allocate(count);
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLargeBlock(count * sizeof(T)));
    }
    void deallocate(T* place, size_t count) noexcept {
        if (count < kLargeBlockBytes / sizeof(T))
            return std::allocator<T>::deallocate(place, count);
        FreeLargeBlock(place);
    }

    // Default-initialising a pixel with default member initialisers (Rgb8) would
    // still write it. Such pixels are trivially copyable and destructible, so the
    // allocation already holds them (C++20 creates them implicitly), and nothing
    // needs to be written at all.
    template <typename U>
    void construct(U* place) {
        if constexpr (!(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>))
            ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

}  // namespace molvex::image
