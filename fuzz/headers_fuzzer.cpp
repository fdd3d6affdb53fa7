// libFuzzer target: a bitmap file's headers, refusal check and palette.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunHeaderAndPalette(data, size);
    return 0;
}
