/*
 * Runs a piece of the engine's work and turns a ProgramEnd thrown inside it into a Failure the
 * user can read. The exit code picks the words for the problem, and the console text gives the
 * file, whose layer name is swapped for the one the user typed. Other exceptions pass through
 * unchanged.
 */
#include "tools/molvex_hide/run_ends.h"

#include "platform/program_end.h"
#include "tools/common/failure.h"

namespace molvex::cli {

namespace {

std::string ProblemOf(int code) {
    switch (code) {
        case dos::kFileNotFound:
            return "no such file";
        case dos::kPathNotFound:
            return "no such folder";
        case dos::kTooManyOpenFiles:
            return "too many open files";
        case dos::kAccessDenied:
            return "access denied";
        case dos::kDiskReadError:
            return "the file ends too early";
        case dos::kDiskWriteError:
            return "cannot write (is the disk full?)";
        case dos::kInvalidNumericFormat:
            return "text that is not a number";
        default:
            return "cannot be used";
    }
}

// "Runtime error <code> at <operation> <name>." as one line naming the user's file
// and the problem in words; the number is the menu program's, not shown here.
std::string DescribeEnd(int code, const std::string& console,
                        const std::vector<std::pair<std::string, std::string>>& names) {
    const std::string marker = "Runtime error ";
    // Searched from the end, so that the latest report counts if the text holds several.
    const size_t start = console.rfind(marker);
    if (start == std::string::npos) {
        return "the hide ended with status " + std::to_string(code);
    }
    // Without a newline after it, the length is far too large and substr stops at the end of the
    // text.
    std::string line = console.substr(start, console.find('\n', start) - start);
    const size_t at = line.find(" at ");
    std::string where = at == std::string::npos ? "" : line.substr(at + 4);
    if (!where.empty() && where.back() == '.') where.pop_back();
    for (const auto& [layerName, shown] : names) {
        // The space in front keeps a name from matching the tail of a longer one: b.bmp must not
        // match a report about ab.bmp.
        if (layerName.empty() || !where.ends_with(" " + layerName)) continue;
        return shown + ": " + ProblemOf(code);
    }
    return where + ": " + ProblemOf(code);
}

}  // namespace

void RunReportingEnds(BatchServices& services,
                      const std::vector<std::pair<std::string, std::string>>& names,
                      const std::function<void()>& work) {
    // What the console held before is taken and dropped, so that an old report is not read as this
    // run's.
    services.TakeConsoleText();
    try {
        work();
    } catch (const ProgramEnd& end) {
        Fail(DescribeEnd(end.exitCode, services.TakeConsoleText(), names));
    }
}

}  // namespace molvex::cli
