#include "tools/molvex_hide/method_choice.h"

#include "depth/depth_source.h"
#include "image/image_error.h"
#include "image/picture_reader.h"

namespace molvex::cli {

namespace {

// Only the header is read here: larger pictures than any method draws still tell
// their kind, and are refused by the method with its own limit.
constexpr image::ReadLimits kProbeLimits{1 << 20, 1 << 20};

// Grey and colour PNG and netpbm files of any depth, and bitmaps of 8-bit samples (24
// and 32 bits per pixel), are continuous. A 16-bit bitmap's 5- or 6-bit samples are
// left to the classic method, as before there was another.
bool IsContinuous(const image::PictureReader& reader) {
    const image::PictureInfo& info = reader.Info();
    if (info.kind == image::SampleKind::kIndexed) return false;
    return info.bitsPerSample == 8 || reader.File() != image::FileKind::kBitmap;
}

// Whether the depth image is indexed, by its header; depth drawn from text or a
// model is continuous. Unset when the header cannot be read.
std::optional<bool> IsIndexedDepth(const std::string& depth) {
    if (depth::IsDepthSource(depth)) return false;
    try {
        const image::PictureReader reader(depth, kProbeLimits);
        return !IsContinuous(reader);
    } catch (const image::ImageError&) {
        return std::nullopt;
    }
}

const char* MethodName(Method method) {
    return method == Method::kClassic ? "classic" : "constrained";
}

}  // namespace

Method JobMethod(const HideOptions& options, const std::string& depth) {
    return ChooseMethod(options, depth).method;
}

MethodChoice ChooseMethod(const HideOptions& options, const std::string& depth) {
    MethodChoice choice;
    if (options.method) {
        choice.method = *options.method;
        return choice;
    }
    // Depth drawn from text or a model is continuous, and has no header to read.
    if (depth::IsDepthSource(depth)) {
        choice.method = MethodFor(options, false);
        return choice;
    }
    try {
        choice.depth = std::make_unique<image::PictureReader>(depth, kProbeLimits);
    } catch (const image::ImageError&) {
        return choice;
    }
    choice.method = MethodFor(options, !IsContinuous(*choice.depth));
    return choice;
}

std::string MethodClash(const CommandLine& line, const MethodChoice* singleJob) {
    if (line.options.method || !line.methodClue) return {};
    const MethodClue& clue = *line.methodClue;
    for (const Job& job : line.jobs) {
        // Without --method a choice that read the header is the classic one exactly
        // for an indexed depth image.
        const std::optional<bool> indexed =
            !singleJob ? IsIndexedDepth(job.depth)
            : singleJob->depth || depth::IsDepthSource(job.depth)
                ? std::optional<bool>(singleJob->method == Method::kClassic)
                : std::nullopt;
        if (!indexed || MethodFor(line.options, *indexed) == clue.method) continue;
        const std::string wanted = MethodName(clue.method);
        return clue.option + " is for the " + wanted + " method, but " + job.depth +
               (*indexed ? " is an indexed depth image, which gets the classic one"
                         : " is a continuous depth map, which gets the constrained one") +
               "; give --method=" + wanted + " to use it" +
               (*indexed ? "" : ConstrainedCounterpart(clue.option));
    }
    return {};
}

}  // namespace molvex::cli
