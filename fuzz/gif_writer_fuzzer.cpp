// libFuzzer target: the animated GIF writer, its file read back by giflib.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunGifWriter(data, size);
    return 0;
}
