// Faults from outside the program: a full disk while each generated file is
// written, files that are missing, folders, or gone by the time a command opens
// them, and the termination signals during a hide. The disk and signal cases run
// the real program in a child process, its input a terminal (a pseudo-terminal the
// test holds) and its output a pipe; the file cases run in-process.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/test_bitmaps.h"
#include "tests/test_support.h"
#include "ui/program.h"

extern char** environ;

namespace molvex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr char kMenuLastLine[] = "See the file MOLVEX.DOC for more information";
constexpr char kModePrompt[] = "Default is (";
constexpr int kTimeoutMs = 60'000;

// ---- Fixtures ----

Bytes DepthImage(int width, int height) {
    test::BitmapSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rows = test::MakeRows(width, height, [](int x, int y) {
        return static_cast<uint8_t>((x / 16 + y / 16) % 2 ? 40 : 0);
    });
    return test::EncodeBitmap(spec);
}

Bytes Pattern() {
    test::BitmapSpec spec;
    spec.width = 100;
    spec.height = 100;
    spec.rows = test::MakeRows(100, 100, [](int x, int y) { return static_cast<uint8_t>(x ^ y); });
    spec.palette = test::TestPalette(256);
    return test::EncodeBitmap(spec);
}

std::map<std::string, Bytes> Snapshot(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        Bytes bytes;
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        files[entry.path().filename().string()] = std::move(bytes);
    }
    return files;
}

// Every file but the one the command writes is as it was, and no other appeared.
void ExpectOnlyChanged(const std::map<std::string, Bytes>& before,
                       const std::map<std::string, Bytes>& after, const std::string& output) {
    for (const auto& [name, bytes] : after) {
        if (name == output) continue;
        ASSERT_TRUE(before.contains(name)) << name << " was created";
        EXPECT_TRUE(before.at(name) == bytes) << name << " was changed";
    }
    for (const auto& [name, bytes] : before) {
        EXPECT_TRUE(after.contains(name)) << name << " was removed";
    }
}

// ---- The real program in a child process ----

bool SameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class ProgramProcess {
  public:
    // Starts the program in folder; a file size limit makes the disk look full there.
    ProgramProcess(const fs::path& binary, const fs::path& folder,
                   std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        if (openpty(&master_, &terminal_, nullptr, nullptr, &size) != 0) return;
        tcgetattr(terminal_, &modeBefore_);
        int out[2];
        if (pipe(out) != 0) return;
        // Everything the child needs is made before the fork.
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=") ||
                text.starts_with("SDL_AUDIODRIVER=")) {
                continue;
            }
            env.emplace_back(text);
        }
        env.emplace_back("SDL_AUDIODRIVER=none");
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string program = binary.string(), where = folder.string();

        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(terminal_, TIOCSCTTY, 0);
            dup2(terminal_, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(master_);
            close(out[0]);
            close(out[1]);
            if (terminal_ > STDERR_FILENO) close(terminal_);
            if (chdir(where.c_str()) != 0) _exit(126);
            if (fileSizeLimit) {
                const rlimit limit{*fileSizeLimit, *fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_IGN);  // a write past the limit then just fails
            }
            char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        close(out[1]);
        output_ = out[0];
    }

    ~ProgramProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {master_, terminal_, output_}) {
            if (fd >= 0) close(fd);
        }
    }

    bool Started() const { return pid_ > 0 && output_ >= 0; }
    const std::string& Output() const { return text_; }
    pid_t Pid() const { return pid_; }

    termios TerminalMode() const {
        termios mode{};
        tcgetattr(terminal_, &mode);
        return mode;
    }
    bool TerminalRestored() const { return SameMode(TerminalMode(), modeBefore_); }

    // Waits until the output holds text (true) or the program ends or time runs out.
    bool WaitForText(std::string_view text, int timeoutMs = kTimeoutMs) {
        return WaitUntil([&] { return text_.find(text) != std::string::npos; }, timeoutMs);
    }

    bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kTimeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (Ended() || Clock::now() > deadline) return done();
            Pump(5);
        }
        return true;
    }

    void Type(std::string_view keys) {
        for (char c : keys) {
            if (write(master_, &c, 1) != 1) return;
        }
    }

    void Signal(int signal) { kill(pid_, signal); }

    // The exit status, or nothing when the program was still running at the timeout
    // (it is then killed) or did not exit by itself.
    std::optional<int> WaitForExit(int timeoutMs = kTimeoutMs) {
        WaitUntil([] { return false; }, timeoutMs);
        if (!status_) return std::nullopt;
        if (!WIFEXITED(*status_)) return std::nullopt;
        while (Pump(0)) {
        }
        return WEXITSTATUS(*status_);
    }

  private:
    bool Ended() {
        if (status_) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
    }

    // Reads what the program wrote; what the terminal echoes is dropped. Returns
    // whether anything came.
    bool Pump(int timeoutMs) {
        pollfd fds[2] = {{output_, POLLIN, 0}, {master_, POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) <= 0) return false;
        bool got = false;
        char chunk[4096];
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(output_, chunk, sizeof chunk);
            if (n > 0) {
                text_.append(chunk, static_cast<size_t>(n));
                got = true;
            }
        }
        if (fds[1].revents & POLLIN) {
            if (read(master_, chunk, sizeof chunk) > 0) got = true;
        }
        return got;
    }

    pid_t pid_ = -1;
    int master_ = -1, terminal_ = -1, output_ = -1;
    termios modeBefore_{};
    std::string text_;
    std::optional<int> status_;
};

class ChildProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        binary = test::BuiltProgram("molvex");
        if (binary.empty()) GTEST_SKIP() << "the program molvex is not built";
        test::WriteDriverFile(folder);
        folder.Write("TORUS.BMP", DepthImage(640, 480));
        folder.Write("PT1.BMP", Pattern());
        folder.Write("MOL1.MAP", std::string_view("10 20 30\r\n40 50 60\r\n"));
    }

    // Starts the program and waits for its menu, checking that it took the
    // terminal into its own (raw) mode.
    void StartAtMenu(ProgramProcess& program) {
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.WaitForText(kMenuLastLine)) << program.Output();
        EXPECT_EQ(program.TerminalMode().c_lflag & (ICANON | ECHO), 0u)
            << "the program did not put the terminal in raw mode";
    }

    test::TempFolder folder;
    fs::path binary;
};

struct FullDiskCase {
    const char* what;
    const char* command;    // the keys at the menu that start the writing command
    const char* afterMode;  // the mode key and whatever the command reads next
    const char* output;     // the file it writes
    rlim_t limit;           // bytes the disk takes
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.what;
}

class FullDiskTest : public ChildProcessTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskTest, EndsWithReport101AndLeavesTheInputsAndTheTerminalAsTheyWere) {
    const FullDiskCase& c = GetParam();
    const auto before = Snapshot(folder.Path());
    ProgramProcess program(binary, folder.Path(), c.limit);
    StartAtMenu(program);
    program.Type(c.command);
    ASSERT_TRUE(program.WaitForText(kModePrompt)) << program.Output();
    program.Type(c.afterMode);

    EXPECT_EQ(program.WaitForExit(), 101) << program.Output();
    const std::string report = "Runtime error 101 at writing " + std::string(c.output) + ".";
    EXPECT_NE(program.Output().find(report), std::string::npos) << program.Output();
    EXPECT_TRUE(program.TerminalRestored());
    const auto after = Snapshot(folder.Path());
    ExpectOnlyChanged(before, after, c.output);
    ASSERT_TRUE(after.contains(c.output));
    EXPECT_LE(after.at(c.output).size(), c.limit);
}

INSTANTIATE_TEST_SUITE_P(
    WhileWriting, FullDiskTest,
    ::testing::Values(FullDiskCase{"the hidden output", "H", "0", "HIDDEN.BMP", 20000},
                      FullDiskCase{"the depth image", "GI", "0SX", "MOLVEX.BMP", 20000},
                      // Their rows fit the file buffer: the disk refuses them with the palette,
                      // after the recolouring.
                      FullDiskCase{"the pattern", "GP", "0X", "RURADIZU.BMP", 4096},
                      FullDiskCase{"the colour map", "GC", "0", "MOLVEX.MAP", 1000}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) {
        std::string name;
        for (char c : std::string(info.param.output)) name += std::isalnum(c) ? c : '_';
        return name;
    });

class SignalTest : public ChildProcessTest, public ::testing::WithParamInterface<int> {};

// The build of a picture larger than any mode takes long enough to be caught in the
// middle: the signal comes once the output has grown past its first rows.
TEST_P(SignalTest, DuringAHideEndsWith255AndRestoresTheTerminal) {
    folder.Write("TORUS.BMP", DepthImage(2048, 2048));
    const auto before = Snapshot(folder.Path());
    ProgramProcess program(binary, folder.Path());
    StartAtMenu(program);
    program.Type("H");
    ASSERT_TRUE(program.WaitForText(kModePrompt)) << program.Output();
    program.Type("0");
    const fs::path output = folder.Path() / "HIDDEN.BMP";
    const bool building = program.WaitUntil([&] {
        std::error_code error;
        return fs::file_size(output, error) > 64 * 1024 && !error;
    });
    ASSERT_TRUE(building) << "the build never got going: " << program.Output();
    program.Signal(GetParam());

    EXPECT_EQ(program.WaitForExit(), 255) << program.Output();
    EXPECT_NE(program.Output().find("^C"), std::string::npos) << program.Output();
    EXPECT_TRUE(program.TerminalRestored());
    ExpectOnlyChanged(before, Snapshot(folder.Path()), "HIDDEN.BMP");
}

INSTANTIATE_TEST_SUITE_P(Termination, SignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

// ---- Files missing, folders, and files gone before the command ----

// Runs an action (a file removed, say) when a given key is read: the program has
// resolved its names by then, and opens the file only after the key.
class ScriptedPlatform : public HeadlessPlatform {
  public:
    void AtKeyRead(int number, std::function<void()> action) {
        actionAt_ = number;
        action_ = std::move(action);
    }
    int ReadKey() override {
        if (++reads_ == actionAt_ && action_) action_();
        return HeadlessPlatform::ReadKey();
    }

  private:
    int reads_ = 0;
    int actionAt_ = 0;
    std::function<void()> action_;
};

struct MissingFileCase {
    const char* what;
    std::function<void(const test::TempFolder&)> prepare;
    std::function<void(ScriptedPlatform&)> script;
    int code;
    const char* report;
};

void PrintTo(const MissingFileCase& c, std::ostream* out) {
    *out << c.what;
}

class MissingFileTest : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(MissingFileTest, EndsWithTheReportAndItsDosCode) {
    const MissingFileCase& c = GetParam();
    test::TempFolder folder;
    test::WriteDriverFile(folder);
    folder.Write("TORUS.BMP", DepthImage(64, 32));
    folder.Write("PT1.BMP", Pattern());
    folder.Write("MOL1.MAP", std::string_view("10 20 30\r\n"));
    c.prepare(folder);
    const auto before = Snapshot(folder.Path());

    ScriptedPlatform platform;
    c.script(platform);
    ResetProgramState();
    EXPECT_EQ(RunProgram(), c.code);
    EXPECT_NE(platform.Transcript().find(c.report), std::string::npos) << platform.Transcript();
    // What the program ended in the middle of is left as it was.
    const auto after = Snapshot(folder.Path());
    for (const auto& [name, bytes] : after) {
        if (name == "HIDDEN.BMP") continue;
        EXPECT_TRUE(before.contains(name) && before.at(name) == bytes) << name;
    }
}

void Remove(const std::string& name) {
    fs::remove_all(name);
}
void MakeFolder(const test::TempFolder& folder, const std::string& name) {
    fs::remove(folder.Path() / name);
    fs::create_directory(folder.Path() / name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingFileTest,
    ::testing::Values(MissingFileCase{"a missing input, which stands as NUL",
                                      [](const test::TempFolder&) { Remove("TORUS.BMP"); },
                                      [](ScriptedPlatform& p) { p.Keys("DI"); }, 100,
                                      "Runtime error 100 at reading NUL."},
                      MissingFileCase{"a folder in the input's place",
                                      [](const test::TempFolder& f) { MakeFolder(f, "TORUS.BMP"); },
                                      [](ScriptedPlatform& p) { p.Keys("DI"); }, 5,
                                      "Runtime error 5 at opening TORUS.BMP."},
                      MissingFileCase{"a folder in the input's place, for a hide",
                                      [](const test::TempFolder& f) { MakeFolder(f, "TORUS.BMP"); },
                                      [](ScriptedPlatform& p) { p.Keys("H"); }, 5,
                                      "Runtime error 5 at opening TORUS.BMP."},
                      MissingFileCase{"a folder in the pattern's place, read at start-up",
                                      [](const test::TempFolder& f) { MakeFolder(f, "PT1.BMP"); },
                                      [](ScriptedPlatform&) {}, 5,
                                      "Runtime error 5 at opening PT1.BMP."},
                      MissingFileCase{"a folder in the colour map's place",
                                      [](const test::TempFolder& f) { MakeFolder(f, "MOL1.MAP"); },
                                      [](ScriptedPlatform& p) { p.Keys("DC0"); }, 5,
                                      "Runtime error 5 at opening MOL1.MAP."},
                      MissingFileCase{"an input gone after start-up",
                                      [](const test::TempFolder&) {},
                                      [](ScriptedPlatform& p) {
                                          p.Keys("DI");
                                          p.AtKeyRead(2, [] { Remove("TORUS.BMP"); });
                                      },
                                      2, "Runtime error 2 at opening TORUS.BMP."},
                      MissingFileCase{"a pattern gone between its prompt and the hide",
                                      [](const test::TempFolder&) {},
                                      [](ScriptedPlatform& p) {
                                          p.Keys("CP").Line("PT1.BMP").Keys("H");
                                          // CP, the seven letters and Enter: the H is read 11th.
                                          p.AtKeyRead(11, [] { Remove("PT1.BMP"); });
                                      },
                                      2, "Runtime error 2 at opening PT1.BMP."},
                      MissingFileCase{"a colour map gone before the recolouring asks for it",
                                      [](const test::TempFolder&) {},
                                      [](ScriptedPlatform& p) {
                                          p.Keys("H0M");
                                          p.AtKeyRead(3, [] { Remove("MOL1.MAP"); });
                                      },
                                      2, "Runtime error 2 at opening MOL1.MAP."}),
    [](const ::testing::TestParamInfo<MissingFileCase>& info) {
        return "Case" + std::to_string(info.index);
    });

}  // namespace
}  // namespace molvex
