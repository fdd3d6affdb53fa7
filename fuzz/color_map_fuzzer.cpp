// libFuzzer target: the colour-map reader.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunColorMap(data, size);
    return 0;
}
