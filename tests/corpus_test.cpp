// Every file of the public bitmap test suite, run headless through the program's
// own commands: D then I (the viewer), I then I (the information screen), and H
// with the file as the depth image and as the pattern. Each run must end normally,
// with a refusal on the text screen, or with the run-time error report, as its
// folder allows; no file but the hidden output may change; and the pictures of the
// good folder must look on the screen as the suite's reference renderings do.

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "palette/palette_store.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "tests/test_bitmaps.h"
#include "tests/test_support.h"
#include "ui/program.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kGuardTripped = -1000;  // the exit code of a run the guard stopped
constexpr char kRefusalPrompt[] = "Press any key to return to the menu";

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A program whose loops never come back to the keyboard is stopped here, so a run
// always ends: every drawn row polls the keyboard once.
class GuardedPlatform : public HeadlessPlatform {
  public:
    int ReadKey() override {
        Count();
        return HeadlessPlatform::ReadKey();
    }
    bool KeyPressed() override {
        Count();
        return HeadlessPlatform::KeyPressed();
    }

  private:
    void Count() {
        if (++calls_ > kMaxCalls) throw ProgramEnd{kGuardTripped};
    }
    static constexpr long kMaxCalls = 2'000'000;
    long calls_ = 0;
};

enum class Outcome { kShown, kRefused, kReport };

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kShown:
            return "shown";
        case Outcome::kRefused:
            return "refused";
        default:
            return "report";
    }
}

enum class Role { kView, kInfo, kDepth, kPattern };
constexpr Role kRoles[] = {Role::kView, Role::kInfo, Role::kDepth, Role::kPattern};

const char* RoleName(Role role) {
    switch (role) {
        case Role::kView:
            return "D then I";
        case Role::kInfo:
            return "I then I";
        case Role::kDepth:
            return "H, as depth";
        default:
            return "H, as pattern";
    }
}

// What the header says about the kind of file, read from the bytes as the suite
// describes them: the kinds the program refuses by design.
bool OfARefusedKind(const Bytes& file) {
    if (file.size() < 54) return false;
    const BitmapInfoHeader info = test::InfoHeaderAsRead(file);
    const bool bitsRead = info.biBitCount == 1 || info.biBitCount == 4 || info.biBitCount == 8;
    return info.biSize < 40 || info.biHeight < 0 || info.biHeight > 32768 || !bitsRead ||
           (info.biCompression != 0 && info.biCompression != 1) || info.biWidth < 1 ||
           info.biWidth > 4096;
}

// The companions of a hide: a 200 x 64 depth ramp and a 100 x 40 pattern.
Bytes CompanionDepth() {
    test::BitmapSpec spec;
    spec.width = 200;
    spec.height = 64;
    spec.rows =
        test::MakeRows(200, 64, [](int x, int y) { return static_cast<uint8_t>((x + y) / 8); });
    return test::EncodeBitmap(spec);
}

Bytes CompanionPattern() {
    test::BitmapSpec spec;
    spec.width = 100;
    spec.height = 40;
    spec.rows =
        test::MakeRows(100, 40, [](int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13); });
    spec.palette = test::TestPalette(256);
    return test::EncodeBitmap(spec);
}

struct RunResult {
    int exitCode = 0;
    Outcome outcome = Outcome::kShown;
    std::string detail;   // the refusal or the report line
    std::string problem;  // what went wrong, empty when nothing did
    double milliseconds = 0;
};

std::string LineHolding(const std::string& transcript, const std::string& text) {
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) != std::string::npos) return line;
    }
    return {};
}

// The message a refusal showed: the line above its key prompt (and a blank line).
std::string RefusalMessage(const std::string& transcript) {
    const size_t prompt = transcript.rfind(kRefusalPrompt);
    std::istringstream lines(transcript.substr(0, prompt));
    std::string message;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) message = line;
    }
    return message;
}

std::map<std::string, Bytes> Snapshot(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? ReadBytes(entry.path()) : Bytes{};
    }
    return files;
}

// The 8-bit picture a hide wrote must be whole: its length as its headers say.
std::string OutputProblem(const Bytes& output) {
    if (output.size() < 1078) return "HIDDEN.BMP is shorter than its headers and palette";
    const BitmapInfoHeader info = test::InfoHeaderAsRead(output);
    const int64_t stride = (static_cast<int64_t>(info.biWidth) + 3) / 4 * 4;
    if (info.biBitCount != 8 || info.biCompression != 0 || info.biSize != 40 ||
        test::I32At(output, 10) != 1078) {
        return "HIDDEN.BMP is not an uncompressed 8-bit file with a 40-byte header";
    }
    if (static_cast<int64_t>(output.size()) != 1078 + stride * info.biHeight ||
        test::I32At(output, 2) != static_cast<int32_t>(output.size())) {
        return "HIDDEN.BMP's length is not what its headers say";
    }
    return {};
}

// The suite's reference rendering, as RGB bytes row by row from the top.
struct Rendering {
    int width = 0, height = 0;
    Bytes rgb;
};

std::optional<Rendering> ReadPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Rendering rendering;
    rendering.width = static_cast<int>(image.width);
    rendering.height = static_cast<int>(image.height);
    rendering.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rendering.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return rendering;
}

// How many pixels of a row the viewer draws: whole bytes of 1- and 4-bit rows.
int DrawnWidth(int width, int bits) {
    switch (bits) {
        case 1:
            return width / 8 * 8;
        case 4:
            return width / 2 * 2;
        default:
            return width;
    }
}

// Every drawn pixel, its index taken through the file's palette, against the
// rendering. Returns the first mismatch, or empty.
std::string CompareWithRendering(const Bytes& file, const Rendering& rendering) {
    const BitmapInfoHeader info = test::InfoHeaderAsRead(file);
    if (rendering.width != info.biWidth || rendering.height != info.biHeight) {
        return "the rendering's size differs from the file's";
    }
    const Framebuffer& screen = ScreenBuffer();
    const int drawn = DrawnWidth(info.biWidth, info.biBitCount);
    for (int y = 0; y < info.biHeight; ++y) {
        for (int x = 0; x < drawn; ++x) {
            const PaletteEntry& colour = filePalette[screen.At(x, y)];
            const uint8_t* want =
                &rendering.rgb[3 * (static_cast<size_t>(y) * rendering.width + x)];
            if (colour.red != want[0] || colour.green != want[1] || colour.blue != want[2]) {
                std::ostringstream text;
                text << "pixel (" << x << ", " << y << ") is index " << int(screen.At(x, y))
                     << " = (" << int(colour.red) << ", " << int(colour.green) << ", "
                     << int(colour.blue) << "), the rendering has (" << int(want[0]) << ", "
                     << int(want[1]) << ", " << int(want[2]) << ")";
                return text.str();
            }
        }
    }
    return {};
}

class CorpusRunner {
  public:
    explicit CorpusRunner(const fs::path& root) : root_(root) {}

    RunResult Run(Role role, const Bytes& file, int runNumber) {
        const fs::path folder = root_ / ("run" + std::to_string(runNumber));
        fs::create_directories(folder);
        const fs::path previous = fs::current_path();
        fs::current_path(folder);
        PutFiles(role, file);
        const std::map<std::string, Bytes> before = Snapshot(folder);

        GuardedPlatform platform;
        platform.Keys(KeysFor(role));
        const auto start = std::chrono::steady_clock::now();
        ResetProgramState();
        RunResult result;
        result.exitCode = RunProgram();
        result.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        Classify(platform, result);
        if (result.problem.empty()) result.problem = ChangedFiles(role, before, Snapshot(folder));
        if (result.problem.empty() && IsHide(role) && result.outcome == Outcome::kShown) {
            result.problem = OutputProblem(ReadBytes(folder / "HIDDEN.BMP"));
        }
        fs::current_path(previous);
        return result;
    }

  private:
    static bool IsHide(Role role) { return role == Role::kDepth || role == Role::kPattern; }

    // A refusal waits for one key, a shown picture for the mode and then the key
    // that ends the recolouring; either way the menu then gets a harmless key and Q.
    static std::string KeysFor(Role role) {
        switch (role) {
            case Role::kView:
                return "DI0XQ";
            case Role::kInfo:
                return "II  Q";
            default:
                return "H0XQ";
        }
    }

    static void PutFiles(Role role, const Bytes& file) {
        WriteFile("SVGA256.BGI", Bytes{'B', 'G', 'I'});
        if (role == Role::kPattern) {
            WriteFile("TORUS.BMP", CompanionDepth());
            WriteFile("PT1.BMP", file);
        } else {
            WriteFile("TORUS.BMP", file);
            WriteFile("PT1.BMP", CompanionPattern());
        }
    }

    static void Classify(const GuardedPlatform& platform, RunResult& result) {
        const std::string& transcript = platform.Transcript();
        const int code = result.exitCode;
        if (code == kGuardTripped) {
            result.problem = "the run did not come back to the keyboard";
        } else if (code == 255) {
            result.problem = "the keys ran out before the program ended";
        } else if (code == 0) {
            if (transcript.find("Back in the System...") == std::string::npos) {
                result.problem = "status 0 without the normal end";
            } else if (transcript.find(kRefusalPrompt) != std::string::npos) {
                result.outcome = Outcome::kRefused;
                result.detail = RefusalMessage(transcript);
            } else if (platform.KeysLeft() != 0) {
                result.problem = "the picture did not take the keys of a shown picture";
            }
        } else {
            const std::string report = "Runtime error " + std::to_string(code) + " at ";
            result.outcome = Outcome::kReport;
            result.detail = LineHolding(transcript, report);
            if (result.detail.empty())
                result.problem = "status " + std::to_string(code) + " without a report";
        }
    }

    static std::string ChangedFiles(Role role, const std::map<std::string, Bytes>& before,
                                    const std::map<std::string, Bytes>& after) {
        for (const auto& [name, bytes] : after) {
            if (IsHide(role) && name == "HIDDEN.BMP") continue;
            const auto was = before.find(name);
            if (was == before.end()) return name + " was created";
            if (was->second != bytes) return name + " was changed";
        }
        for (const auto& [name, bytes] : before) {
            if (!after.contains(name)) return name + " was removed";
        }
        return {};
    }

    fs::path root_;
};

struct Tally {
    std::map<Outcome, int> counts;
    double slowestMs = 0;
    std::string slowest;
};

// What each folder of the suite may do. Every folder: a file of a kind the program
// refuses is refused by the viewer and the hide, and the information screen lists
// every file it can read.
struct FolderRules {
    const char* folder;
    // Refused only for its kind: any other file is shown (good and questionable
    // files), rather than being shown or ending with a report (broken files).
    bool refusedOnlyForItsKind;
    // Reports allowed, all of them short reads: a broken file may end inside its
    // headers or rows. Whatever else is broken in the suite's bad files lies in a
    // field the program ignores (sizes, densities, planes, the colour count) or in
    // run-length codes it keeps inside the row and the picture, so those are shown.
    bool shortReadsAllowed;
    // Drawn as the reference renderings are.
    bool comparedWithRenderings;
};

void PrintTo(const FolderRules& rules, std::ostream* out) {
    *out << rules.folder << "/";
}

class CorpusTest : public ::testing::TestWithParam<FolderRules> {};

TEST_P(CorpusTest, EveryFileIsShownRefusedOrReportedAndChangesNoOtherFile) {
    const std::optional<fs::path> suite = test::BitmapSuiteFolder();
    if (!suite) {
        std::cout << "[ NOTICE ] the bitmap suite is absent (set MOLVEX_BMPSUITE); skipped\n";
        GTEST_SKIP() << "bitmap suite not found";
    }
    const FolderRules& rules = GetParam();
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(*suite / rules.folder)) {
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    test::TempFolder scratch;
    CorpusRunner runner(scratch.Path());
    std::map<Role, Tally> tallies;
    int runNumber = 0, compared = 0;
    std::ostringstream perFile;
    for (const fs::path& path : files) {
        const Bytes file = ReadBytes(path);
        const std::string name = std::string(rules.folder) + "/" + path.filename().string();
        perFile << "    " << name << ":";
        for (Role role : kRoles) {
            const RunResult result = runner.Run(role, file, ++runNumber);
            perFile << (role == Role::kView ? " " : ", ") << OutcomeName(result.outcome);
            if (result.outcome == Outcome::kReport) perFile << " " << result.exitCode;
            SCOPED_TRACE(name + ", " + RoleName(role) + ": " + OutcomeName(result.outcome) +
                         " (status " + std::to_string(result.exitCode) + ") " + result.detail);
            EXPECT_EQ(result.problem, "");
            if (result.outcome == Outcome::kReport) {
                EXPECT_TRUE(rules.shortReadsAllowed);
                EXPECT_EQ(result.exitCode, dos::kDiskReadError);
            }
            if (result.outcome == Outcome::kRefused) {
                // The message names the file refused.
                const char* named = role == Role::kPattern ? "PT1.BMP" : "TORUS.BMP";
                EXPECT_NE(result.detail.find(named), std::string::npos);
            }
            if (role == Role::kInfo) {
                EXPECT_NE(result.outcome, Outcome::kRefused);
            } else if (OfARefusedKind(file)) {
                EXPECT_EQ(result.outcome, Outcome::kRefused);
            } else if (rules.refusedOnlyForItsKind) {
                EXPECT_EQ(result.outcome, Outcome::kShown);
            }
            if (rules.comparedWithRenderings && role == Role::kView &&
                result.outcome == Outcome::kShown) {
                const fs::path png = *suite / "html" / (path.stem().string() + ".png");
                const int bits = test::InfoHeaderAsRead(file).biBitCount;
                if (fs::exists(png) && (bits == 1 || bits == 4 || bits == 8)) {
                    // The run's screen and palette are still those of this run.
                    const std::optional<Rendering> rendering = ReadPng(png);
                    ASSERT_TRUE(rendering.has_value()) << png;
                    EXPECT_EQ(CompareWithRendering(file, *rendering), "");
                    ++compared;
                }
            }
            Tally& tally = tallies[role];
            ++tally.counts[result.outcome];
            if (result.milliseconds > tally.slowestMs) {
                tally.slowestMs = result.milliseconds;
                tally.slowest = name;
            }
        }
        perFile << "\n";
    }
    if (rules.comparedWithRenderings) {
        EXPECT_GT(compared, 0) << "no reference rendering was compared";
    }

    std::cout << "corpus " << rules.folder << "/ (" << files.size() << " files)";
    if (rules.comparedWithRenderings)
        std::cout << ", " << compared << " compared with their renderings";
    std::cout << "\n";
    for (Role role : kRoles) {
        Tally& tally = tallies[role];
        std::cout << "  " << RoleName(role) << ": " << tally.counts[Outcome::kShown] << " shown, "
                  << tally.counts[Outcome::kRefused] << " refused with a message, "
                  << tally.counts[Outcome::kReport] << " ended with a report (slowest "
                  << tally.slowest << ", " << static_cast<int>(tally.slowestMs) << " ms)\n";
    }
    std::cout << "  per file (" << RoleName(Role::kView) << ", " << RoleName(Role::kInfo) << ", "
              << RoleName(Role::kDepth) << ", " << RoleName(Role::kPattern) << "):\n"
              << perFile.str();
}

INSTANTIATE_TEST_SUITE_P(Suite, CorpusTest,
                         ::testing::Values(FolderRules{"g", true, false, true},
                                           FolderRules{"q", true, false, false},
                                           FolderRules{"b", false, true, false}),
                         [](const ::testing::TestParamInfo<FolderRules>& info) {
                             return std::string(info.param.folder);
                         });

}  // namespace
}  // namespace molvex
