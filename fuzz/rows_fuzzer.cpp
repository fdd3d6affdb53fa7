// libFuzzer target: ReadBitmapRow over a whole file, uncompressed and RLE8.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunRowReader(data, size);
    return 0;
}
