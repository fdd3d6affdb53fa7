/*
 * Picks the progress to show by the number of jobs: one line for a batch, or row and report lines
 * for a single picture. Calls that do not fit the case show nothing, so callers need not check.
 */
#include "tools/molvex_hide/hide_progress.h"

#include <chrono>
#include <cstdint>

namespace molvex::cli {

namespace {

constexpr ProgressSettings kRowsSettings{std::chrono::seconds(1), true};
constexpr ProgressSettings kCheckSettings{std::chrono::seconds(1), false};

}  // namespace

HideProgress::HideProgress(size_t jobs) : single_(jobs == 1) {
    if (jobs > 1) batch_.emplace(static_cast<int64_t>(jobs));
}

void HideProgress::JobStarts(size_t job, const std::string& depth) {
    if (batch_) batch_->Show(static_cast<int64_t>(job), depth);
}

stereo::RowsTaken HideProgress::RowsOf(const std::string& output) {
    if (!single_) return {};
    return [this, output](int32_t done, int32_t total) {
        // The total is known only at the first call; call_once builds the line a single time even
        // when rows come from several threads.
        std::call_once(rowsStarted_, [&] { rows_.emplace(total, kRowsSettings); });
        rows_->Show(done, "rows of " + output);
    };
}

void HideProgress::ReportStarts(const std::string& output) {
    if (!single_) return;
    check_.emplace(1, kCheckSettings);
    check_->Show(0, "decoding " + output + " back for the report");
}

void HideProgress::Clear() {
    if (batch_) batch_->Clear();
    if (rows_) rows_->Clear();
    check_.reset();
}

}  // namespace molvex::cli
