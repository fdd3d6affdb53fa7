#pragma once
// A fresh folder per test, made current for the test's lifetime, with small helpers
// to put files in it and read them back; and the fixture that runs the whole program
// headless in such a folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/headless.h"

namespace molvex::test {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& name, std::string_view bytes) const;
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The driver file the program looks for at start-up.
void WriteDriverFile(const TempFolder& folder);

// A minimal 8-bit uncompressed bitmap: width x height, every pixel the given index,
// a grey palette.
std::vector<uint8_t> SimpleBitmap(int width, int height, uint8_t index = 0);

// The public bitmap test suite: MOLVEX_BMPSUITE, else ../shared/corpus/bmpsuite beside
// the source folder; nothing when neither holds it.
std::optional<std::filesystem::path> BitmapSuiteFolder();

// The exit status a call ended the program with, or -1 when it returned.
int EndCode(const std::function<void()>& call);

// The text as a full console row: blanks up to column 80.
std::string Padded(std::string text);

// The text without its trailing blanks.
std::string TrimRight(std::string text);

// A program built beside the tests (molvex, make_sample, ...), or an empty path when
// it is missing. A missing program is recorded as a failure when the environment has
// CI=true, so the caller's skip cannot hide it there.
std::filesystem::path BuiltProgram(const std::string& name);

// Enters graphics mode `mode` (0..6) through the graphics kernel, skipping the menu.
void EnterGraphicsMode(int mode);

// The program run headless from its menu, in a fresh folder that holds the driver
// file, with the console recorded at every key read.
class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest();
    explicit ProgramTest(uint32_t seed);  // the seed the time of day gives the program

    // Runs the program from a reset state until it ends; its exit code.
    int Run();
    // The console as it stood at the n-th key read of the run (0 is the first).
    const ConsoleBuffer& ScreenAt(size_t read) const;
    // The console when the last key was read: the menu a final Q was typed at.
    const ConsoleBuffer& MenuScreen() const;
    // The screen's rows from the top, trailing blanks left out.
    void ExpectRows(const ConsoleBuffer& screen, const std::vector<std::string>& rows) const;
    // Whether a row of the console as it stands now starts with the text.
    bool ConsoleShows(const std::string& start) const;

    TempFolder folder;
    HeadlessPlatform platform;

  private:
    void Prepare();
};

}  // namespace molvex::test
