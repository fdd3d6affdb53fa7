// libFuzzer target: the prompt number reader.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunNumberReader(data, size);
    return 0;
}
