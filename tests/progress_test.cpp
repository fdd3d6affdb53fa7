// Long work shows where it stands on a terminal, and says nothing of it elsewhere:
// the line's words, its delay, and the tools that draw it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"
#include "tools/common/progress_line.h"
#include "tools/molvex_hide/batch_services.h"
#include "tools/molvex_hide/constrained_file.h"
#include "tools/molvex_hide/hide_job.h"
#include "tools/molvex_hide/image_sources.h"

namespace molvex {
namespace {

using test::RunBuilt;
using test::RunOnTerminal;
using test::ToolRun;

// The unit in hand is done + 1; 10 done in 5 s leaves 30 at half a second each.
TEST(Progress, TextNamesTheUnitInHandAndTheTimeLeft) {
    struct Case {
        int64_t done, total;
        double elapsed;
        bool estimate;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, 40, 3.0, true, "[1/40] a.png"},
        {10, 40, 5.0, true, "[11/40] a.png, about 15 s left"},
        {1, 3, 0.1, true, "[2/3] a.png, about 1 s left"},
        {1, 100, 2.0, true, "[2/100] a.png, about 4 min left"},  // 198 s
        {10, 40, 5.0, false, "[11/40] a.png"},
        {40, 40, 9.0, true, "[40/40] a.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cli::ProgressText(c.done, c.total, c.elapsed, "a.png", c.estimate), c.text);
    }
    // Within a width the label loses its start, one column kept free: "[11/40] " is
    // 8 columns and ", about 15 s left" 17, so 30 columns leave 4 for the label (the
    // ellipsis and its last character) and 36 leave 10.
    const std::string label = "stereograms/very-long-name.png";
    EXPECT_EQ(cli::ProgressText(10, 40, 5.0, label, true, 30), "[11/40] ...g, about 15 s left");
    EXPECT_EQ(cli::ProgressText(10, 40, 5.0, label, true, 36),
              "[11/40] ...ame.png, about 15 s left");
    EXPECT_EQ(cli::ProgressText(10, 40, 5.0, label, true, 80),
              "[11/40] " + label + ", about 15 s left");
    EXPECT_EQ(cli::ProgressText(10, 40, 5.0, label, true, 20), "[11/40] , about 15 s left");
}

// Standard error on a pseudo-terminal of the test's own while it lives.
class StderrOnTerminal {
  public:
    StderrOnTerminal() {
        openpty(&master_, &slave_, nullptr, nullptr, nullptr);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(slave_, STDERR_FILENO);
    }
    ~StderrOnTerminal() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        close(slave_);
        close(master_);
    }
    std::string Shown() {
        std::fflush(stderr);
        std::string shown;
        char chunk[256];
        for (ssize_t got; (got = read(master_, chunk, sizeof chunk)) > 0;) shown.append(chunk, got);
        return shown;
    }

  private:
    int master_ = -1, slave_ = -1, saved_ = -1;
};

// Work that ends within the delay draws nothing; past it, the line appears without
// another word from the work, and is wiped when the line ends.
TEST(Progress, NothingIsDrawnWithinTheDelay) {
    StderrOnTerminal terminal;
    {
        cli::ProgressLine line(3, {std::chrono::milliseconds(300), false});
        line.Show(0, "reading st.png");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(terminal.Shown(), "");
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_EQ(terminal.Shown(), "\r\033[K[1/3] reading st.png");
    }
    EXPECT_EQ(terminal.Shown(), "\r\033[K");
    {
        cli::ProgressLine quick(3, {std::chrono::milliseconds(300), false});
        quick.Show(0, "reading st.png");
        quick.Show(2, "writing depth.png");
    }
    EXPECT_EQ(terminal.Shown(), "");
}

// molvex-animate draws the frames written of the total, each "[N/M]" at most once and
// in order, and wipes the line; in a pipe it writes nothing on stderr.
TEST(Progress, AnimateShowsTheFramesOnATerminalOnly) {
    const test::TempFolder folder;
    const std::vector<std::string> line = {"--scene=sphere", "--count=12", "--size=160x64",
                                           "--threads=2",    "dots:4",     "s.gif"};
    const ToolRun shown = RunOnTerminal("molvex-animate", line);
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_TRUE(std::regex_match(
        shown.out,
        std::regex(R"((\r\x1b\[K\[([1-9]|1[0-2])/12\] frames of s\.gif(, about \d+ s left)?)+)"
                   R"(\r\x1b\[K)")))
        << shown.out;
    EXPECT_NE(shown.out.find("\r\033[K[1/12] frames of s.gif"), std::string::npos);
    int last = 0;
    const std::regex counter(R"(\[(\d+)/12\])");
    for (std::sregex_iterator it(shown.out.begin(), shown.out.end(), counter), end; it != end;
         ++it) {
        const int frame = std::stoi((*it)[1]);
        EXPECT_GT(frame, last);
        last = frame;
    }

    const ToolRun piped = RunBuilt("molvex-animate", line);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, "");
}

// A single picture whose check for --report takes over a second (decoding 4096 x
// 4096 back on one thread, over separations from 128 down to 23.3 px at a depth of
// field of 0.9) says so on a terminal, and wipes the line before the report; in a
// pipe the report alone.
TEST(Progress, ALongCheckForTheReportShowsOnATerminalOnly) {
    const test::TempFolder folder;
    ASSERT_EQ(RunBuilt("molvex-hide-fixtures", {"."}).status, 0);
    const std::vector<std::string> line = {"--threads=1",      "--report",       "--depth=0.9",
                                           "scene16-4096.png", "pattern128.png", "big.bmp"};
    const ToolRun shown = RunOnTerminal("molvex-hide", line);
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_TRUE(std::regex_match(
        shown.out, std::regex(R"((\r\x1b\[K\[\d+/4096\] rows of big\.bmp(, about \d+ s left)?)*)"
                              // The rows' line, when the picture took over a second, is
                              // wiped before the check starts.
                              R"((\r\x1b\[K)?)"
                              R"(\r\x1b\[K\[1/1\] decoding big\.bmp back for the report)"
                              R"(\r\x1b\[Kbig\.bmp: far separation 128\.0 px, [^\x1b]*)")))
        << shown.out;
    const ToolRun piped = RunBuilt("molvex-hide", line);
    EXPECT_EQ(piped.status, 0);
    EXPECT_TRUE(piped.err.starts_with("big.bmp: far separation 128.0 px, ")) << piped.err;
    EXPECT_EQ(piped.err.find('\r'), std::string::npos);
}

// The constrained synthesis tells each row of the depth map it takes, in order, of
// the map's height.
TEST(Progress, TheConstrainedSynthesisTellsEachRowItTakes) {
    const test::TempFolder folder;
    // Wider than random dots' repeat of 128.
    test::PngFixture grey = test::MakePng(200, 23, PNG_COLOR_TYPE_GRAY, 16);
    for (int i = 0; i < 200 * 23; ++i) grey.samples.push_back(static_cast<uint16_t>(i * 31));
    folder.Write("depth.png", test::EncodePng(grey));
    cli::HideOptions options;
    options.threads = 3;  // the rows are read ahead on a thread of their own
    const cli::ConstrainedPattern dots = cli::LoadConstrainedPattern("", 4, false);
    std::vector<std::pair<int32_t, int32_t>> told;
    std::mutex lock;
    cli::MakeConstrainedFile(options, 1, "depth.png", nullptr, dots, "out.png", false,
                             [&](int32_t done, int32_t total) {
                                 const std::lock_guard<std::mutex> hold(lock);
                                 told.emplace_back(done, total);
                             });
    ASSERT_EQ(told.size(), 23u);
    for (int32_t row = 0; row < 23; ++row) {
        EXPECT_EQ(told[static_cast<size_t>(row)], std::make_pair(row + 1, 23));
    }
}

// The classic engine's rows are told as it makes them: each of the 37 rows once, in
// order, of a total of 37; a job without a listener is told nothing.
TEST(Progress, TheClassicEngineTellsEachRowItMakes) {
    const test::TempFolder folder;
    test::WriteDriverFile(folder);
    folder.Write("depth.bmp", test::SimpleBitmap(50, 37, 3));
    folder.Write("pattern.bmp", test::SimpleBitmap(40, 10, 1));
    const cli::PreparedInput depth = cli::PrepareInput("depth.bmp", cli::InputRole::kDepth);
    const cli::PreparedInput pattern = cli::PrepareInput("pattern.bmp", cli::InputRole::kPattern);
    cli::BatchServices services;
    std::vector<std::pair<int32_t, int32_t>> told;
    const cli::HideOptions defaults;
    cli::MakeHiddenFile(defaults, 1, depth, pattern, "out.bmp", services,
                        [&](int32_t done, int32_t total) { told.emplace_back(done, total); });
    ASSERT_EQ(told.size(), 37u);
    for (int32_t row = 0; row < 37; ++row) {
        EXPECT_EQ(told[static_cast<size_t>(row)], std::make_pair(row + 1, 37));
    }
    told.clear();
    cli::MakeHiddenFile(defaults, 1, depth, pattern, "again.bmp", services);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(folder.Read("out.bmp"), folder.Read("again.bmp"));
}

}  // namespace
}  // namespace molvex
