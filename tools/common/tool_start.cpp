/*
 * Wraps a tool's run: bad usage, help and version are answered before any work, and the exceptions
 * listed in RunWork become exit statuses.
 */
#include "tools/common/tool_start.h"

#include <cstdio>
#include <new>

#include "image/image_error.h"
#include "image/temp_files.h"
#include "tools/common/failure.h"

namespace molvex::cli {

namespace {

void Print(std::string_view text, std::FILE* stream) {
    // Written by length, since a string_view need not end in a null.
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

int ReportBadUsage(std::string_view tool, std::string_view why) {
    // "%.*s" takes its length as an int, hence the casts.
    std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help' for more information.\n",
                 static_cast<int>(tool.size()), tool.data(), static_cast<int>(why.size()),
                 why.data(), static_cast<int>(tool.size()), tool.data());
    return kBadUsage;
}

std::optional<int> AnswerBeforeWork(const ToolTexts& tool, std::string_view error, bool help,
                                    bool version) {
    // The error is tested first, so a bad option beside --help still reports bad usage.
    if (!error.empty()) return ReportBadUsage(tool.name, error);
    if (help) {
        Print(tool.usage, stdout);
        return kDone;
    }
    if (version) {
        Print(tool.version, stdout);
        return kDone;
    }
    return std::nullopt;
}

int RunWork(std::string_view tool, const std::function<int()>& work,
            const std::function<std::string()>& tooLarge) {
    // Installed before work starts, so that it covers the whole run.
    image::InstallInterruptCleanup();
    try {
        return work();
    } catch (const Failure& failure) {
        return ReportFailure(tool, failure.message);
    } catch (const image::ImageError& error) {
        return ReportFailure(tool, error.what());
    } catch (const std::bad_alloc&) {
        // tooLarge runs only here, after work's own objects have been unwound.
        return ReportFailure(tool, tooLarge());
    }
}

}  // namespace molvex::cli
