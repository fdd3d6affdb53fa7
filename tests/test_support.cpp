/*
 * Gives tests a private working folder, small file and text helpers, and a way to run the whole
 * program headless. TempFolder moves the process into its folder, so relative file names used by a
 * test or the program resolve there until it is destroyed. ProgramTest puts the driver file in
 * such a folder and turns on screen recording before Run, and its checks then read the recorded
 * screens or the live console.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/program_end.h"
#include "ui/program.h"

namespace molvex::test {

namespace {
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace

TempFolder::TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "molvex";
    // Parameterised tests have slashes in their names, which would otherwise nest folders:
    // "Sizes/Reads.Pads/0" becomes "Sizes_Reads.Pads_0".
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() /
            ("molvex-" + name + "-" + std::to_string(::getpid()));
    // Clears anything left under the same name, so the test starts with an empty folder.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
    // The error_code overloads keep the destructor from throwing on file system errors. The
    // process leaves the folder before it is removed.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> TempFolder::Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, just like an empty file; Exists tells
    // them apart.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool TempFolder::Exists(const std::string& name) const {
    return std::filesystem::exists(path_ / name);
}

void WriteDriverFile(const TempFolder& folder) {
    folder.Write("SVGA256.BGI", "MOLVEX looks for this file; it is not read.\r\n");
}

std::vector<uint8_t> SimpleBitmap(int width, int height, uint8_t index) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8.
    const int stride = (width + 3) / 4 * 4;
    std::vector<uint8_t> out;
    PutLe(out, 0x4D42, 2);
    // The pixels start at 14 + 40 + 256 * 4 = 1078, so a 5 x 2 bitmap takes 1078 + 16 = 1094
    // bytes.
    PutLe(out, 1078 + stride * height, 4);
    PutLe(out, 0, 4);
    PutLe(out, 1078, 4);
    PutLe(out, 40, 4);
    PutLe(out, width, 4);
    PutLe(out, height, 4);
    PutLe(out, 1, 2);
    PutLe(out, 8, 2);
    PutLe(out, 0, 4);
    PutLe(out, stride * height, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    PutLe(out, 256, 4);
    PutLe(out, 0, 4);
    for (int i = 0; i < 256; ++i) {
        out.insert(out.end(),
                   {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0});
    }
    out.insert(out.end(), static_cast<size_t>(stride) * height, index);
    return out;
}

int EndCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProgramEnd& end) {
        return end.exitCode;
    }
    return -1;
}

std::string Padded(std::string text) {
    // Also cuts text longer than a row.
    text.resize(kConsoleColumns, ' ');
    return text;
}

std::string TrimRight(std::string text) {
    // For blank or empty text the search returns npos, and npos + 1 wraps to 0, so everything is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

namespace {
// Fatal, so that a fixture's set-up that skips afterwards still keeps the test body
// from running.
void FailForMissing(const std::filesystem::path& program) {
    FAIL() << "the program " << program << " is not built (CI must run every test)";
}
}  // namespace

std::filesystem::path BuiltProgram(const std::string& name) {
    const std::filesystem::path program = std::filesystem::path(MOLVEX_BINARY_DIR) / name;
    if (std::filesystem::exists(program)) return program;
    const char* ci = std::getenv("CI");
    if (ci && std::string_view(ci) == "true") FailForMissing(program);
    return {};
}

namespace {
// The detect function takes no arguments, so the wanted mode reaches it through this variable, set
// before the driver is installed.
int modeToEnter = 0;
int DetectModeToEnter() {
    return modeToEnter;
}
}  // namespace

void EnterGraphicsMode(int mode) {
    modeToEnter = mode;
    InstallUserDriver("SVGA256", DetectModeToEnter);
    int driver = 0;
    int chosen = 0;
    InitGraph(driver, chosen, "");
}

std::optional<std::filesystem::path> BitmapSuiteFolder() {
    std::vector<std::filesystem::path> candidates;
    if (const char* chosen = std::getenv("MOLVEX_BMPSUITE")) candidates.emplace_back(chosen);
    candidates.emplace_back(std::filesystem::path(MOLVEX_SOURCE_DIR) / ".." / "shared" / "corpus" /
                            "bmpsuite");
    for (const std::filesystem::path& folder : candidates) {
        // A candidate counts only if it has a "g" subfolder, so an unsuitable MOLVEX_BMPSUITE
        // falls through to the default. The canonical path is absolute and stays valid when
        // TempFolder changes the current folder.
        if (std::filesystem::is_directory(folder / "g")) return std::filesystem::canonical(folder);
    }
    return std::nullopt;
}

ProgramTest::ProgramTest() {
    Prepare();
}

ProgramTest::ProgramTest(uint32_t seed) : platform(seed) {
    Prepare();
}

void ProgramTest::Prepare() {
    WriteDriverFile(folder);
    platform.RecordScreensAtKeyReads(true);
}

int ProgramTest::Run() {
    ResetProgramState();
    return RunProgram();
}

const ConsoleBuffer& ProgramTest::ScreenAt(size_t read) const {
    return platform.ScreensAtKeyReads().at(read);
}

const ConsoleBuffer& ProgramTest::MenuScreen() const {
    // Needs a run that has read at least one key.
    return platform.ScreensAtKeyReads().back();
}

void ProgramTest::ExpectRows(const ConsoleBuffer& screen,
                             const std::vector<std::string>& rows) const {
    for (size_t i = 0; i < rows.size(); ++i) {
        // Console rows count from 1. Only the screen's side is trimmed, so expected rows must have
        // no trailing blanks; screen rows beyond the list are not checked.
        EXPECT_EQ(TrimRight(screen.RowText(static_cast<int>(i) + 1)), rows[i]) << "row " << i + 1;
    }
}

bool ProgramTest::ConsoleShows(const std::string& start) const {
    for (int row = 1; row <= kConsoleRows; ++row) {
        if (Console().RowText(row).starts_with(start)) return true;
    }
    return false;
}

}  // namespace molvex::test
