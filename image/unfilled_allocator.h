#pragma once
// An allocator whose new elements are default-initialised rather than
// value-initialised: plain bytes are left as the allocation had them, so that a
// picture whose every pixel is about to be written is not first cleared on one
// thread. The pages are then first touched by whichever threads write them.

#include <memory>
#include <new>
#include <utility>

namespace molvex::image {

template <typename T>
struct UnfilledAllocator : std::allocator<T> {
    UnfilledAllocator() = default;
    template <typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

}  // namespace molvex::image
