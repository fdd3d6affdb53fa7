// The ceiling held on the address space while a model is read: a request past it
// fails with std::bad_alloc, and the old limit comes back after.

#include "depth/address_space_budget.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace molvex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
TEST(AddressSpaceBudget, IsLeftOutOfSanitizerBuilds) {
    GTEST_SKIP() << "a sanitizer build maps terabytes of shadow memory; no ceiling is held";
}
#else
TEST(AddressSpaceBudget, RefusesRequestsPastItAndEndsWithIt) {
    constexpr size_t kGiB = size_t{1} << 30;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    {
        const depth::AddressSpaceBudget budget(256 << 20);
        EXPECT_THROW(std::make_unique<char[]>(2 * kGiB), std::bad_alloc);
        EXPECT_NO_THROW(std::make_unique<char[]>(16 << 20));
    }
    rlimit after{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
    // Untouched pages of a large array cost no memory, only address space.
    EXPECT_NO_THROW(std::unique_ptr<char[]>(new char[2 * kGiB]));
}
#endif

}  // namespace
}  // namespace molvex
