// The model loader's target only: operator new held to a ceiling on the bytes it has
// handed out. Hostile counts in a model's body (a PLY face of billions of corners) ask
// assimp for tens of gigabytes. The program meets such a request with its address-
// space ceiling, under which it fails as std::bad_alloc and the file is refused; a
// sanitizer build cannot hold that ceiling (it maps terabytes of shadow memory), and
// the sanitizer's allocator ends the process on a request it cannot fill. Here the
// request fails as std::bad_alloc instead, past the gigabyte the program's ceiling
// gives a small file, so the target meets what the program's users meet.
//
// Every form of new and delete is replaced, so each pair goes through malloc and free
// and the sanitizer still sees every overrun, use after free and leak.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kCeiling = size_t{1} << 30;

std::atomic<size_t> handedOut{0};

void* Allocate(size_t size) noexcept {
    if (size > kCeiling || handedOut.load(std::memory_order_relaxed) > kCeiling - size) {
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block) handedOut.fetch_add(malloc_usable_size(block), std::memory_order_relaxed);
    return block;
}

void* AllocateOrThrow(size_t size) {
    if (void* block = Allocate(size)) return block;
    throw std::bad_alloc();
}

void Release(void* block) noexcept {
    if (!block) return;
    handedOut.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

void* operator new(size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, size_t) noexcept {
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
