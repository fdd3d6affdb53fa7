#pragma once
// Where long work stands, for a person watching: one line on standard error,
// redrawn in place with a carriage return, "[3/40] name, about 12 s left". It is
// drawn only when standard error is a terminal, so that logs and pipes get nothing
// of it, and wiped before any message and at the end.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace molvex::cli {

// The line's text: the unit in hand is done + 1 of total; the time left, when
// estimated, is the time so far shared over the units done, once one is. Within
// columns (0: any length) the label loses its start, so that the line never wraps,
// which would leave every redraw on a line of its own.
std::string ProgressText(int64_t done, int64_t total, double elapsedSeconds,
                         const std::string& label, bool estimate = true, size_t columns = 0);

struct ProgressSettings {
    // Nothing is drawn before this has passed: work that ends sooner says nothing.
    std::chrono::milliseconds delay{0};
    // Units of unlike size (the steps of one decode) give no fair estimate.
    bool estimate = true;
};

class ProgressLine {
  public:
    explicit ProgressLine(int64_t total, ProgressSettings settings = {});
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // done units of the total are finished; label names the one in hand. Safe from
    // any thread. Drawn at once when the label changes, else a few times a second,
    // so that the estimate moves on while one long unit is worked on.
    void Show(int64_t done, const std::string& label);
    // Wipes the line, for a message to take its place; the next Show draws it again.
    void Clear();

  private:
    using Clock = std::chrono::steady_clock;
    void DrawLocked(Clock::time_point now);
    void Tick();

    int64_t total_;
    ProgressSettings settings_;
    bool terminal_;
    Clock::time_point start_ = Clock::now();
    int64_t done_ = 0;
    std::string label_;
    std::string drawn_;   // the text on the terminal
    bool shown_ = false;  // a Show came since the last Clear
    bool dirty_ = false;  // the line is on the terminal
    bool stopping_ = false;
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread ticker_;
};

}  // namespace molvex::cli
