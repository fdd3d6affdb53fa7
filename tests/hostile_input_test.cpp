// Bitmaps whose headers lie: sizes, counts and offsets far outside what the file
// holds, through the program's own commands (D then I, I then I, H). Each is
// shown, refused with a message, or ends with the run-time error report; none
// reads or writes outside a buffer or runs on without end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/hide_pipeline.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "tests/test_bitmaps.h"
#include "tests/test_support.h"
#include "ui/program.h"

namespace molvex {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kRefusalPrompt[] = "Press any key to return to the menu";

void Put32(Bytes& file, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
void Put16(Bytes& file, size_t at, uint16_t value) {
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Field offsets in the file.
constexpr size_t kOffBits = 10, kInfoSize = 14, kWidth = 18, kHeight = 22, kBitCount = 28,
                 kClrUsed = 46;

// A sound 8-bit 8 x 4 picture, then spoilt by the case.
Bytes Picture(uint16_t bits = 8) {
    test::BitmapSpec spec;
    spec.width = 8;
    spec.height = 4;
    spec.bitCount = bits;
    spec.rows =
        test::MakeRows(8, 4, [](int x, int y) { return static_cast<uint8_t>((x + y) % 2); });
    return test::EncodeBitmap(spec);
}

// A run-length picture of the given size holding exactly these coded bytes.
Bytes RunLength(int32_t width, int32_t height, const Bytes& coded) {
    test::BitmapSpec spec;
    spec.width = width;
    spec.height = height;
    spec.compression = 1;
    spec.rawData = coded;
    return test::EncodeBitmap(spec);
}

Bytes WithField32(Bytes file, size_t at, int32_t value) {
    Put32(file, at, value);
    return file;
}

enum class Outcome { kShown, kRefused, kReport };

struct Expect {
    Outcome outcome;
    std::string text;  // a refusal's words, or the report line
};

struct HostileCase {
    const char* what;
    std::function<Bytes()> file;
    Expect view;  // D then I
    Expect info;  // I then I
    Expect hide;  // H, as the depth image
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.what;
}

const Expect kShown{Outcome::kShown, ""};
Expect Refused(const std::string& words) {
    return {Outcome::kRefused, words};
}
Expect Report(const std::string& line) {
    return {Outcome::kReport, line};
}
const Expect kShortRead = Report("Runtime error 100 at reading TORUS.BMP.");

// The message a refusal showed: the last line above its key prompt.
std::string RefusalMessage(const std::string& transcript) {
    const size_t prompt = transcript.rfind(kRefusalPrompt);
    if (prompt == std::string::npos) return {};
    std::string message;
    size_t start = 0;
    while (start < prompt) {
        const size_t end = transcript.find('\n', start);
        const std::string line = transcript.substr(start, std::min(end, prompt) - start);
        if (!line.empty()) message = line;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return message;
}

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {
  protected:
    void SetUp() override { test::WriteDriverFile(folder); }

    // Runs the keys with the case's file as TORUS.BMP and checks how the run ended.
    void RunAndExpect(const std::string& keys, const Expect& expect, const char* role) {
        SCOPED_TRACE(role);
        std::filesystem::remove(folder.Path() / "HIDDEN.BMP");
        folder.Write("TORUS.BMP", GetParam().file());
        folder.Write("PT1.BMP", Picture());
        HeadlessPlatform platform;
        platform.Keys(keys);
        ResetProgramState();
        const int code = RunProgram();
        const std::string& transcript = platform.Transcript();
        switch (expect.outcome) {
            case Outcome::kShown:
                EXPECT_EQ(code, 0) << transcript;
                EXPECT_EQ(transcript.find(kRefusalPrompt), std::string::npos) << transcript;
                EXPECT_EQ(platform.KeysLeft(), 0) << "the run stopped short: " << transcript;
                break;
            case Outcome::kRefused:
                EXPECT_EQ(code, 0) << transcript;
                EXPECT_NE(RefusalMessage(transcript).find(expect.text), std::string::npos)
                    << transcript;
                EXPECT_FALSE(folder.Exists("HIDDEN.BMP"));
                break;
            case Outcome::kReport:
                EXPECT_NE(code, 0);
                EXPECT_NE(transcript.find(expect.text), std::string::npos) << transcript;
                EXPECT_EQ(expect.text.find("Runtime error " + std::to_string(code) + " at "), 0u)
                    << "status " << code;
                break;
        }
    }

    test::TempFolder folder;
};

TEST_P(HostileInputTest, IsShownRefusedOrReportedByEveryCommand) {
    const HostileCase& c = GetParam();
    // A refusal takes one key and the mode digit goes to the menu as a no-op;
    // a shown picture takes the digit as its mode and X to end the recolouring.
    RunAndExpect("DI0XQ", c.view, "D then I");
    RunAndExpect("II  Q", c.info, "I then I");
    RunAndExpect("H0XQ", c.hide, "H");
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HostileInputTest,
    ::testing::Values(
        HostileCase{"shorter than its headers", [] { return Bytes(30, 'B'); }, kShortRead,
                    kShortRead, kShortRead},
        HostileCase{"the widest width", [] { return WithField32(Picture(), kWidth, INT32_MAX); },
                    Refused("TORUS.BMP is 2147483647 pixels wide; only 1 to 4096 are supported."),
                    kShown,
                    Refused("TORUS.BMP is 2147483647 pixels wide; only 1 to 4096 are supported.")},
        HostileCase{"the most negative width",
                    [] { return WithField32(Picture(), kWidth, INT32_MIN); },
                    Refused("TORUS.BMP is -2147483648 pixels wide"), kShown,
                    Refused("TORUS.BMP is -2147483648 pixels wide")},
        // Heights beyond the row counter used to be built row by row, with guide
        // marks sized from the height: a million-row file of 4 MB ran for hours.
        HostileCase{
            "the tallest height", [] { return WithField32(Picture(), kHeight, INT32_MAX); },
            Refused("TORUS.BMP is 2147483647 pixels tall; only up to 32768 are supported."), kShown,
            Refused("TORUS.BMP is 2147483647 pixels tall; only up to 32768 are supported.")},
        HostileCase{"one row taller than the row counter holds",
                    [] {
                        return RunLength(8, 32769, {0, 1});
                    },
                    Refused("TORUS.BMP is 32769 pixels tall"), kShown,
                    Refused("TORUS.BMP is 32769 pixels tall")},
        // A few bytes of run-length code claiming the most rows allowed: the viewer
        // stops at the end of the bitmap, the hide makes the blank rows.
        HostileCase{"as many rows as the row counter holds, nearly all missing",
                    [] {
                        return RunLength(8, 32768, {8, 1, 0, 0, 0, 1});
                    },
                    kShown, kShown, kShown},
        HostileCase{
            "the most negative height", [] { return WithField32(Picture(), kHeight, INT32_MIN); },
            Refused("TORUS.BMP is stored top-down (negative height), which is not supported."),
            kShown, Refused("TORUS.BMP is stored top-down")},
        // The viewer finds the file at its end before the first row and draws none;
        // the hide needs every row.
        HostileCase{"rows far beyond the file's end",
                    [] { return WithField32(Picture(), kOffBits, INT32_MAX); }, kShown, kShown,
                    kShortRead},
        HostileCase{"rows before the file's start",
                    [] { return WithField32(Picture(), kOffBits, -1); },
                    Report("Runtime error 12 at seeking in TORUS.BMP."), kShown,
                    Report("Runtime error 12 at seeking in TORUS.BMP.")},
        HostileCase{"an info header far longer than the file",
                    [] { return WithField32(Picture(), kInfoSize, INT32_MAX); }, kShortRead,
                    kShortRead, kShortRead},
        HostileCase{"the most negative info header size",
                    [] { return WithField32(Picture(), kInfoSize, INT32_MIN); },
                    Refused("TORUS.BMP has a -2147483648-byte info header"), kShown,
                    Refused("TORUS.BMP has a -2147483648-byte info header")},
        HostileCase{"more colours used than an 8-bit palette holds",
                    [] { return WithField32(Picture(), kClrUsed, 1000); }, kShown, kShown, kShown},
        HostileCase{"the most colours used, in a 1-bit file",
                    [] { return WithField32(Picture(1), kClrUsed, INT32_MAX); }, kShown, kShown,
                    kShown},
        HostileCase{"a negative count of colours used",
                    [] { return WithField32(Picture(4), kClrUsed, -1); }, kShown, kShown, kShown},
        HostileCase{"the most bits per pixel",
                    [] {
                        Bytes file = Picture();
                        Put16(file, kBitCount, 65535);
                        return file;
                    },
                    Refused("TORUS.BMP has 65535 bits per pixel; only 1, 4 and 8 are supported."),
                    kShown, Refused("TORUS.BMP has 65535 bits per pixel")},
        HostileCase{
            "run-length runs past the row and past the picture",
            [] {
                return RunLength(8, 4, {255, 7, 255, 9, 0, 0, 255, 3, 0, 4, 1, 2, 3, 4, 0, 1});
            },
            kShown, kShown, kShown},
        HostileCase{"a run-length delta far above the picture's top",
                    [] {
                        return RunLength(8, 4, {8, 5, 0, 0, 0, 2, 255, 255, 8, 6, 0, 1});
                    },
                    kShown, kShown, kShown},
        HostileCase{"a run-length absolute run cut by the file's end",
                    [] {
                        return RunLength(8, 4, {0, 200, 1, 2, 3});
                    },
                    kShortRead, kShown, kShortRead}),
    [](const ::testing::TestParamInfo<HostileCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// ---- A file changed while the mode menu waits ----

// Runs an action when a given key is read.
class SwappingPlatform : public HeadlessPlatform {
  public:
    explicit SwappingPlatform(std::function<void()> swap) : swap_(std::move(swap)) {}
    int ReadKey() override {
        if (++reads_ == kModeKeyRead) swap_();
        return HeadlessPlatform::ReadKey();
    }

  private:
    static constexpr int kModeKeyRead = 2;  // H, then the mode digit
    int reads_ = 0;
    std::function<void()> swap_;
};

// The hide checks its files before the mode menu and reads their headers again
// after it. A depth image saved anew in the meantime (here 100000 pixels wide, its
// rows run-length coded and ending at once) used to be built with the new width:
// blank rows 100000 bytes long were stored into the 4097-byte row buffer. It is now
// refused like any other, and the output is never created.
TEST(ChangedFileTest, ADepthImageChangedAtTheModeMenuIsRefusedBeforeTheOutputIsMade) {
    test::TempFolder folder;
    test::WriteDriverFile(folder);
    folder.Write("TORUS.BMP", Picture());
    folder.Write("PT1.BMP", Picture());
    const Bytes changed = RunLength(100000, 4, {0, 1});
    SwappingPlatform platform([&] {
        // Saved as editors save: a new file renamed over the old one.
        folder.Write("NEW.TMP", changed);
        std::filesystem::rename(folder.Path() / "NEW.TMP", folder.Path() / "TORUS.BMP");
    });
    platform.Keys("H0XQ");
    ResetProgramState();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_NE(platform.Transcript().find(
                  "TORUS.BMP is 100000 pixels wide; only 1 to 4096 are supported.\n\n" +
                  std::string(kRefusalPrompt)),
              std::string::npos)
        << platform.Transcript();
    EXPECT_FALSE(folder.Exists("HIDDEN.BMP"));
    EXPECT_EQ(folder.Read("TORUS.BMP"), changed);
}

// The same check inside the build itself, for a change in the moment between the
// last check and the build's own reading of the headers: the run ends with the
// report, and an existing output is not emptied.
TEST(ChangedFileTest, ABuildFromAFileThatNoLongerPassesItsChecksEndsWithTheReport) {
    test::TempFolder folder;
    folder.Write("TORUS.BMP", RunLength(100000, 4, {0, 1}));
    folder.Write("PT1.BMP", Picture());
    folder.Write("HIDDEN.BMP", std::string_view("an older picture"));
    HeadlessPlatform platform;
    ResetProgramState();
    ByteFile output;
    try {
        BuildHiddenRows("TORUS.BMP", "PT1.BMP", "HIDDEN.BMP", output);
        ADD_FAILURE() << "the build went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 100);
    }
    EXPECT_NE(platform.Transcript().find("Runtime error 100 at reading TORUS.BMP."),
              std::string::npos);
    const std::vector<uint8_t> kept = folder.Read("HIDDEN.BMP");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older picture");
}

}  // namespace
}  // namespace molvex
