#pragma once
// How a picture in the making tells how far it is: rows done of the total.

#include <cstdint>
#include <functional>

namespace molvex::cli {

using RowsTaken = std::function<void(int32_t done, int32_t total)>;

}  // namespace molvex::cli
