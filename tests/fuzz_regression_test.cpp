// Every saved crash input of the fuzzers, and every seed, run through the same
// entry functions the fuzz targets use: an input that once broke a reader's
// promise (and aborted) must now run clean.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& target) {
    std::vector<fs::path> inputs;
    const fs::path fuzz = fs::path(MOLVEX_SOURCE_DIR) / "fuzz";
    for (const char* kind : {"crashes", "seeds"}) {
        const fs::path folder = fuzz / kind / target;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
                inputs.push_back(entry.path());
            }
        }
    }
    return inputs;
}

class FuzzRegressionTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzRegressionTest, SavedInputsRunClean) {
    const fuzz::Entry entry = fuzz::EntryNamed(GetParam());
    ASSERT_NE(entry, nullptr);
    const std::vector<fs::path> inputs = InputsOf(GetParam());
    ASSERT_FALSE(inputs.empty()) << "no seeds for " << GetParam();
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        entry(bytes.data(), bytes.size());  // a broken promise aborts the test binary
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest,
                         ::testing::Values("headers", "rows", "color_map", "numbers",
                                           "picture_reader", "colour_reduction", "gif_writer",
                                           "cli_options", "model_loader"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace molvex
