/*
 * Keeps one line on standard error that tells which item is in hand, its label and the time left.
 * On a terminal, a second thread wakes every 250 ms to bring the line up to date, while Show
 * stores the new state and draws at once only for a new label. Both draw through DrawLocked, and
 * one mutex guards the state they share. When standard error is no terminal, no thread starts and
 * Show does nothing.
 */
#include "tools/common/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string_view>

namespace molvex::cli {

namespace {

constexpr auto kRedrawPeriod = std::chrono::milliseconds(250);
constexpr double kSecondsShownUpTo = 90;
constexpr std::string_view kEllipsis = "...";

// Goes back to the line's start and erases to its end, so a shorter text leaves no tail of a
// longer one.
void Wipe() {
    std::fputs("\r\033[K", stderr);
}

// The width of the terminal standard error is on, 0 when it cannot be told.
size_t TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

// Assumes the rest goes at the average pace so far: 3 of 10 done in 30 s gives 30 / 3 * 7 = 70 s
// left. From 90 s on it counts minutes, rounded up, so 160 s reads as 3 min. done must not be 0.
std::string TimeLeft(int64_t done, int64_t total, double elapsedSeconds) {
    const double left =
        elapsedSeconds / static_cast<double>(done) * static_cast<double>(total - done);
    if (left < kSecondsShownUpTo) {
        return ", about " + std::to_string(static_cast<int64_t>(std::ceil(left))) + " s left";
    }
    return ", about " + std::to_string(static_cast<int64_t>(std::ceil(left / 60))) + " min left";
}

}  // namespace

std::string ProgressText(int64_t done, int64_t total, double elapsedSeconds,
                         const std::string& label, bool estimate, size_t columns) {
    // Counts the item being worked on, not those finished: 3 done of 10 shows [4/10], and 10 done
    // stays at [10/10].
    const int64_t inHand = done < total ? done + 1 : total;
    // Appended piece by piece: a literal + a string draws a false -Wrestrict from GCC 12.
    std::string count = "[";
    count += std::to_string(inHand);
    count += '/';
    count += std::to_string(total);
    count += "] ";
    const std::string left =
        estimate && done > 0 && done < total ? TimeLeft(done, total, elapsedSeconds) : "";
    if (columns == 0) return count + label + left;
    // The last column stays free: a line that fills it wraps on some terminals.
    const size_t fixed = count.size() + left.size() + 1;
    // Sizes are unsigned, so a terminal too narrow for the fixed parts must give 0 here rather
    // than wrap.
    const size_t room = columns > fixed ? columns - fixed : 0;
    if (label.size() <= room) return count + label + left;
    if (room <= kEllipsis.size()) return count + left;
    // Keeps the label's end. With a room of 15, a label of 20 characters becomes "..." and its
    // last 12.
    return count + std::string(kEllipsis) + label.substr(label.size() - (room - kEllipsis.size())) +
           left;
}

ProgressLine::ProgressLine(int64_t total, ProgressSettings settings)
    : total_(total), settings_(settings), terminal_(::isatty(STDERR_FILENO) == 1) {
    if (terminal_) ticker_ = std::thread([this] { Tick(); });
}

ProgressLine::~ProgressLine() {
    if (ticker_.joinable()) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            // Set under the lock, so the change cannot fall between the ticker's test of stopping_
            // and its wait, where the wake would be lost. The join comes before Clear, so no
            // redraw can follow the final wipe.
            stopping_ = true;
        }
        wake_.notify_one();
        ticker_.join();
    }
    Clear();
}

void ProgressLine::Show(int64_t done, const std::string& label) {
    if (!terminal_) return;
    const std::lock_guard<std::mutex> hold(lock_);
    const bool fresh = !shown_ || label != label_;
    done_ = done;
    label_ = label;
    shown_ = true;
    // With the same label, a new count waits for the ticker's next turn, so quick steps do not
    // flood the terminal.
    if (fresh) DrawLocked(Clock::now());
}

void ProgressLine::Clear() {
    const std::lock_guard<std::mutex> hold(lock_);
    // Clearing shown_ keeps the ticker from drawing the line again until the next Show.
    shown_ = false;
    if (!dirty_) return;
    Wipe();
    std::fflush(stderr);
    dirty_ = false;
}

// The caller must hold lock_. Until the delay has passed nothing is drawn, so a short run shows no
// line; a label given earlier is drawn by a later tick.
void ProgressLine::DrawLocked(Clock::time_point now) {
    if (!shown_ || now - start_ < settings_.delay) return;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const std::string text =
        ProgressText(done_, total_, elapsed, label_, settings_.estimate, TerminalColumns());
    if (dirty_ && text == drawn_) return;
    Wipe();
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = text;
    dirty_ = true;
}

void ProgressLine::Tick() {
    std::unique_lock<std::mutex> hold(lock_);
    // The wait gives up the lock while it sleeps, letting Show and Clear in. It returns false on a
    // timeout, which draws, and true once stopping_ is set, which ends the thread.
    while (!wake_.wait_for(hold, kRedrawPeriod, [this] { return stopping_; })) {
        DrawLocked(Clock::now());
    }
}

}  // namespace molvex::cli
