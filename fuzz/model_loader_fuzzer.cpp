// libFuzzer target: model files through assimp and the z-buffer.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunModelLoader(data, size);
    return 0;
}
