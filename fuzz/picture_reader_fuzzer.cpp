// libFuzzer target: PNG, JPEG, WebP, netpbm and bitmap bytes through PictureReader,
// every row read, grey pictures as grey rows too.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunPictureReader(data, size);
    return 0;
}
