/*
 * The constructor adds the allowance to what is mapped now and lowers only the soft limit to that
 * sum, so the destructor can raise it again without privilege. Each early return leaves held_
 * false, and the destructor then touches nothing.
 */
#include "depth/address_space_budget.h"

#include <unistd.h>

#include <fstream>

namespace molvex::depth {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The address space mapped now, from the first field of /proc/self/statm (pages);
// 0 when it cannot be read.
uint64_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

AddressSpaceBudget::AddressSpaceBudget(uint64_t extra) {
    if (kSanitized || ::getrlimit(RLIMIT_AS, &previous_) != 0) return;
    const uint64_t mapped = MappedBytes();
    if (mapped == 0) return;
    rlimit ceiling = previous_;
    const uint64_t wanted = mapped + extra;
    // A soft limit at or below the sum is already tighter and stays: with 1000 mapped and 500
    // extra, a limit of 1200 is kept.
    if (previous_.rlim_cur != RLIM_INFINITY && previous_.rlim_cur <= wanted) return;
    ceiling.rlim_cur = static_cast<rlim_t>(wanted);
    held_ = ::setrlimit(RLIMIT_AS, &ceiling) == 0;
}

AddressSpaceBudget::~AddressSpaceBudget() {
    if (held_) ::setrlimit(RLIMIT_AS, &previous_);
}

}  // namespace molvex::depth
