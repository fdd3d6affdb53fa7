// libFuzzer target: PNG, netpbm and bitmap bytes through PictureReader, every row
// read.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunPictureReader(data, size);
    return 0;
}
