#pragma once
// What molvex-hide shows of its work on a terminal: a batch's line, "[3/40] name,
// about 12 s left"; for a single picture that takes over a second, its rows
// instead, and the decoding for --report.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "stereo/counted_depth_rows.h"
#include "tools/common/progress_line.h"

namespace molvex::cli {

class HideProgress {
  public:
    explicit HideProgress(size_t jobs);
    void JobStarts(size_t job, const std::string& depth);
    // What to tell of the rows of the single picture; nothing in a batch.
    stereo::RowsTaken RowsOf(const std::string& output);
    // The decoding of the single picture for --report.
    void ReportStarts(const std::string& output);
    // Wipes what is shown, for a message.
    void Clear();

  private:
    bool single_;
    std::optional<ProgressLine> batch_;
    std::once_flag rowsStarted_;
    std::optional<ProgressLine> rows_;
    std::optional<ProgressLine> check_;
};

}  // namespace molvex::cli
