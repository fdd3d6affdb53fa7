// molvex-hide: the MOLVEX hide for scripts and folders. By the classic method it
// makes the very file the menu's H command makes from the same files, settings, mode
// and palette choice, with no menu and no window; by the constrained method it draws
// continuous depth maps at the viewing model's separations.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "image/image_error.h"
#include "image/temp_files.h"
#include "tools/molvex_hide/batch_services.h"
#include "tools/molvex_hide/cli_options.h"
#include "tools/molvex_hide/constrained_job.h"
#include "tools/molvex_hide/hide_job.h"
#include "tools/molvex_hide/image_sources.h"
#include "tools/molvex_hide/job_failure.h"
#include "tools/molvex_hide/method_choice.h"
#include "tools/molvex_hide/report.h"
#include "tools/molvex_hide/run_ends.h"
#include "tools/molvex_hide/scratch_files.h"

namespace {

using namespace molvex::cli;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// "[3/40] name" on the terminal's last line while a batch runs, wiped before any
// message and at the end.
class ProgressLine {
  public:
    explicit ProgressLine(size_t jobs) : jobs_(jobs), shown_(jobs > 1 && ::isatty(2)) {}
    ~ProgressLine() { Clear(); }
    void Show(size_t job, const std::string& name) {
        if (!shown_) return;
        std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", job + 1, jobs_, name.c_str());
        std::fflush(stderr);
        dirty_ = true;
    }
    void Clear() {
        if (!dirty_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        dirty_ = false;
    }

  private:
    size_t jobs_;
    bool shown_;
    bool dirty_ = false;
};

void Report(ProgressLine& progress, const std::string& message) {
    progress.Clear();
    std::fprintf(stderr, "molvex-hide: %s\n", message.c_str());
}

std::optional<PreparedInput> Prepare(BatchServices& services, const std::string& path,
                                     InputRole role, ProgressLine& progress) {
    std::optional<PreparedInput> input;
    try {
        RunReportingEnds(services, {{path, path}},
                         [&] { input.emplace(PrepareInput(path, role)); });
    } catch (const JobFailure& failure) {
        Report(progress, failure.message);
        input.reset();
    } catch (const std::bad_alloc&) {
        Report(progress, path + ": too large to hold in memory");
        input.reset();
    }
    return input;
}

// The pattern as each method reads it, read when a picture first needs it.
class Patterns {
  public:
    Patterns(const CommandLine& line, BatchServices& services, ProgressLine& progress)
        : line_(line), services_(services), progress_(progress) {}

    const PreparedInput* Classic() {
        if (!classic_) classic_ = Prepare(services_, line_.pattern, InputRole::kPattern, progress_);
        return classic_ ? &*classic_ : nullptr;
    }
    const ConstrainedPattern* Constrained() {
        if (!constrained_) {
            try {
                constrained_ = LoadConstrainedPattern(line_.pattern, line_.dots);
            } catch (const JobFailure& failure) {
                Report(progress_, failure.message);
                return nullptr;
            }
        }
        return &*constrained_;
    }

  private:
    const CommandLine& line_;
    BatchServices& services_;
    ProgressLine& progress_;
    std::optional<PreparedInput> classic_;
    std::optional<ConstrainedPattern> constrained_;
};

}  // namespace

int main(int argc, char** argv) {
    const ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "molvex-hide: %s\nTry 'molvex-hide --help' for more information.\n",
                     parsed.error.c_str());
        return kBadUsage;
    }
    const CommandLine& line = parsed.line;
    if (line.help) {
        std::fputs(kUsage.c_str(), stdout);
        return kDone;
    }
    if (line.version) {
        std::fputs(kVersion, stdout);
        return kDone;
    }

    InstallInterruptCleanup();
    BatchServices services;
    ProgressLine progress(line.jobs.size());
    // Without a seed each picture gets a palette of its own.
    const uint32_t timeSeed = services.TimeOfDaySeed();

    Patterns patterns(line, services, progress);

    // A batch that makes nothing leaves no folder of its own behind.
    std::optional<molvex::image::MadeFolders> outDir;
    if (!line.outDir.empty()) {
        try {
            outDir.emplace(line.outDir);
        } catch (const molvex::image::ImageError& error) {
            Report(progress, error.what());
            return kFailed;
        }
    }
    int status = kDone;
    std::set<std::string> made;
    for (size_t i = 0; i < line.jobs.size(); ++i) {
        const Job& job = line.jobs[i];
        progress.Show(i, job.depth);
        try {
            std::error_code error;
            std::string key = std::filesystem::weakly_canonical(job.output, error).string();
            if (error) key = job.output;
            if (made.contains(key)) {
                Refuse(job.output + ": made already in this run; " + job.depth +
                       " would replace it");
            }
            const uint32_t seed = line.options.seed.value_or(timeSeed + static_cast<uint32_t>(i));
            MethodChoice choice = ChooseMethod(line.options, job.depth);
            if (choice.method == Method::kConstrained) {
                const ConstrainedPattern* pattern = patterns.Constrained();
                if (!pattern) return kFailed;
                const ConstrainedPicture picture =
                    MakeConstrainedFile(line.options, seed, job.depth, std::move(choice.depth),
                                        *pattern, job.output, line.options.report);
                if (line.options.report) {
                    progress.Clear();
                    ReportConstrained(line.options, picture, job.output);
                }
            } else {
                const PreparedInput* pattern = patterns.Classic();
                if (!pattern) return kFailed;
                const std::optional<PreparedInput> depth =
                    Prepare(services, job.depth, InputRole::kDepth, progress);
                if (!depth) {
                    status = kFailed;
                    continue;
                }
                MakeHiddenFile(line.options, seed, *depth, *pattern, job.output, services);
                if (line.options.report) {
                    progress.Clear();
                    ReportClassic(line.options, *depth, job.output);
                }
            }
            made.insert(key);
            if (outDir) outDir->Keep();
        } catch (const JobFailure& failure) {
            Report(progress, failure.message);
            status = kFailed;
        } catch (const std::bad_alloc&) {
            Report(progress, job.depth + ": too large to hold in memory");
            status = kFailed;
        }
    }
    return status;
}
