// libFuzzer target: the colour reduction of small colour pictures.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunColourReduction(data, size);
    return 0;
}
