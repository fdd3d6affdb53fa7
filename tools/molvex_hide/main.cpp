// molvex-hide: the MOLVEX hide for scripts and folders. By the classic method it
// makes the very file the menu's H command makes from the same files, settings, mode
// and palette choice, with no menu and no window; by the constrained method it draws
// continuous depth maps at the viewing model's separations.

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "image/image_error.h"
#include "image/temp_files.h"
#include "tools/common/failure.h"
#include "tools/common/tool_start.h"
#include "tools/molvex_hide/batch_services.h"
#include "tools/molvex_hide/cli_options.h"
#include "tools/molvex_hide/constrained_file.h"
#include "tools/molvex_hide/hide_job.h"
#include "tools/molvex_hide/hide_progress.h"
#include "tools/molvex_hide/image_sources.h"
#include "tools/molvex_hide/method_choice.h"
#include "tools/molvex_hide/report.h"
#include "tools/molvex_hide/run_ends.h"
#include "tools/molvex_hide/scratch_files.h"

namespace {

using namespace molvex::cli;

constexpr char kTool[] = "molvex-hide";

// Wipes the progress line first, so that the message does not run into it.
void Report(HideProgress& progress, const std::string& message) {
    progress.Clear();
    ReportFailure(kTool, message);
}

// Reads one input and turns a failure into a message and an unset result. The caller decides what
// that costs: a pattern ends the run, a depth image only its own job.
std::optional<PreparedInput> Prepare(BatchServices& services, const std::string& path,
                                     InputRole role, HideProgress& progress) {
    std::optional<PreparedInput> input;
    try {
        RunReportingEnds(services, {{path, path}},
                         [&] { input.emplace(PrepareInput(path, role)); });
    } catch (const Failure& failure) {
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
    Patterns(const CommandLine& line, BatchServices& services, HideProgress& progress)
        : line_(line), services_(services), progress_(progress) {}

    // Null means that the read failed and has been reported. A pattern once read is kept for the
    // later jobs, and the pointer is good as long as this object lives.
    const PreparedInput* Classic() {
        if (!classic_) classic_ = Prepare(services_, line_.pattern, InputRole::kPattern, progress_);
        return classic_ ? &*classic_ : nullptr;
    }
    const ConstrainedPattern* Constrained() {
        if (!constrained_) {
            try {
                const HideOptions& options = line_.options;
                const bool inPalette =
                    options.colours != 0 || options.palette != PaletteChoice::kPattern;
                // One load can serve every constrained job, since the pattern, dots and options it
                // depends on belong to the whole command line.
                constrained_ = LoadConstrainedPattern(line_.pattern, line_.dots, inPalette);
            } catch (const Failure& failure) {
                Report(progress_, failure.message);
                return nullptr;
            }
        }
        return &*constrained_;
    }

  private:
    const CommandLine& line_;
    BatchServices& services_;
    HideProgress& progress_;
    std::optional<PreparedInput> classic_;
    std::optional<ConstrainedPattern> constrained_;
};

// Every job of the line, each reported as it fails; the status is kFailed when any
// did.
int HideAll(const CommandLine& line) {
    // A single job's method is chosen before anything runs, and its open depth image
    // goes on to the job.
    std::optional<MethodChoice> singleChoice;
    if (line.jobs.size() == 1) singleChoice = ChooseMethod(line.options, line.jobs[0].depth);
    // For a batch the null tells MethodClash to look at each depth image itself. A clash ends the
    // run here, before the output folder is made.
    if (const std::string clash = MethodClash(line, singleChoice ? &*singleChoice : nullptr);
        !clash.empty()) {
        return ReportBadUsage(kTool, clash);
    }

    BatchServices services;
    HideProgress progress(line.jobs.size());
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
        progress.JobStarts(i, job.depth);
        try {
            std::error_code error;
            // Two spellings of one file, such as out/./x.png and out/x.png, must give the same
            // key. The weak form also accepts an output that does not exist yet; if it fails, the
            // name as given has to do.
            std::string key = std::filesystem::weakly_canonical(job.output, error).string();
            if (error) key = job.output;
            if (made.contains(key)) {
                Fail(job.output + ": made already in this run; " + job.depth + " would replace it");
            }
            // A given seed is the same for every job. Without one the job's index is added: from a
            // timeSeed of 1000 the third job gets 1002.
            const uint32_t seed = line.options.seed.value_or(timeSeed + static_cast<uint32_t>(i));
            // Moving out of singleChoice is sound because it is set only for a single job, when
            // this loop runs once. In a batch the method is chosen anew for each depth image.
            MethodChoice choice =
                singleChoice ? std::move(*singleChoice) : ChooseMethod(line.options, job.depth);
            if (choice.method == Method::kConstrained) {
                const ConstrainedPattern* pattern = patterns.Constrained();
                // The message has already been shown by Constrained. The whole run stops here,
                // without trying the remaining jobs.
                if (!pattern) return kFailed;
                const std::unique_ptr<molvex::stereo::HiddenStereogram> picture =
                    MakeConstrainedFile(line.options, seed, job.depth, std::move(choice.depth),
                                        *pattern, job.output, line.options.report,
                                        progress.RowsOf(job.output));
                // The rows' line is wiped before the report puts up its own, and the report is
                // handed a way to wipe that one in turn.
                progress.Clear();
                if (line.options.report) {
                    progress.ReportStarts(job.output);
                    ReportConstrained(line.options, *picture, job.output,
                                      [&] { progress.Clear(); });
                }
            } else {
                const PreparedInput* pattern = patterns.Classic();
                if (!pattern) return kFailed;
                const std::optional<PreparedInput> depth =
                    Prepare(services, job.depth, InputRole::kDepth, progress);
                if (!depth) {
                    // A depth image that cannot be read fails this job only; Prepare has reported
                    // it, and the next job still runs.
                    status = kFailed;
                    continue;
                }
                MakeHiddenFile(line.options, seed, *depth, *pattern, job.output, services,
                               progress.RowsOf(job.output));
                // MakeHiddenFile has committed the output by now, so a warning is shown without
                // changing the status.
                const std::string warning = ClassicShiftWarning(line.options, *depth, job.output);
                if (!warning.empty()) Report(progress, warning);
                if (line.options.report) {
                    progress.ReportStarts(job.output);
                    ReportClassic(line.options, *depth, job.output, [&] { progress.Clear(); });
                }
            }
            // Entered only after the job has gone through, so an output whose job was refused
            // stays free for a later job in the same run.
            made.insert(key);
            // Jobs that fail leave by a catch or by continue and do not get here, so a folder is
            // kept only once something was made in it.
            if (outDir) outDir->Keep();
        } catch (const Failure& failure) {
            Report(progress, failure.message);
            status = kFailed;
        } catch (const std::bad_alloc&) {
            // Running out of memory on one picture is reported like any other failure, and the
            // loop goes on, as the next picture may be smaller.
            Report(progress, job.depth + ": too large to hold in memory");
            status = kFailed;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // HideAll gets the parsed line, and its result serves as the tool's status. The last function
    // words a memory failure for the line as a whole, where there is no single depth image to
    // name, so it names the pattern.
    return RunTool(
        {kTool, kUsage, kVersion},
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)), HideAll,
        [](const CommandLine& line) { return line.pattern + ": too large to hold in memory"; });
}
