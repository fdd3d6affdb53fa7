#pragma once
// An allocator whose new elements are left as the allocation had them rather than
// value-initialised, so that a picture whose every pixel is about to be written is
// not first cleared on one thread. The pages are then first touched by whichever
// threads write them.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace molvex::image {

template <typename T>
struct UnfilledAllocator : std::allocator<T> {
    UnfilledAllocator() = default;
    template <typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}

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
