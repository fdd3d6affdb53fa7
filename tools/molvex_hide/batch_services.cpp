/*
 * Reports no key press, passing each look to an optional callback, and reads both clock values
 * from std::chrono.
 */
#include "tools/molvex_hide/batch_services.h"

#include <chrono>

namespace molvex::cli {

bool BatchServices::KeyPressed() {
    if (keyLook_) keyLook_();
    return false;
}

uint64_t BatchServices::Milliseconds() {
    using namespace std::chrono;
    // Steady, so the difference between two readings never goes negative.
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t BatchServices::TimeOfDaySeed() {
    using namespace std::chrono;
    return static_cast<uint32_t>(system_clock::now().time_since_epoch().count());
}

}  // namespace molvex::cli
