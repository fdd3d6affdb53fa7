// libFuzzer target: molvex-hide's command line, its arguments split at NUL bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    molvex::fuzz::RunCommandLine(data, size);
    return 0;
}
