/*
 * Decides whether a hide run may start and words the refusal if not. OutputNameClash compares the
 * output's name with both inputs; HideRefusal calls it first, then checks each file's header and
 * finally holds the Repeat Scale against the pattern's width. The first check that fails gives the
 * message, so their order decides which one the user sees.
 */
#include "engine/hide_checks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "bitmap/bitmap_format.h"
#include "platform/files.h"
#include "ui/settings.h"

namespace molvex {

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    // std::toupper is undefined for negative values other than EOF, hence the unsigned char
    // parameters.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

// Two spellings of one file, or two names (links) of one file on disk.
bool NameTheSameFile(const std::string& a, const std::string& b) {
    if (EqualIgnoringCase(a, b)) return true;
    std::error_code error;
    // Given an error code, equivalent answers false instead of throwing, so an output that does
    // not exist yet is no clash here.
    return std::filesystem::equivalent(DiskNameFor(a), DiskNameFor(b), error);
}

}  // namespace

std::string OutputNameClash(const std::string& inputName, const std::string& patternName,
                            const std::string& outputName) {
    if (IsNullDeviceName(outputName)) return {};
    if (NameTheSameFile(outputName, inputName)) {
        return "Output file " + outputName + " is the input file " + inputName +
               ": writing it would destroy the depth image. Change the output name.";
    }
    if (NameTheSameFile(outputName, patternName)) {
        return "Output file " + outputName + " is the pattern file " + patternName +
               ": writing it would destroy the pattern. Change the output name.";
    }
    return {};
}

std::string HideRefusal(const std::string& inputName, const std::string& patternName,
                        const std::string& outputName) {
    if (std::string clash = OutputNameClash(inputName, patternName, outputName); !clash.empty()) {
        return clash;
    }
    const ImageHeader depth = ReadImageHeaders(inputName);
    if (std::string reason = RefusalReason(inputName, depth.info); !reason.empty()) return reason;
    const ImageHeader pattern = ReadImageHeaders(patternName);
    if (std::string reason = RefusalReason(patternName, pattern.info); !reason.empty()) {
        return reason;
    }
    // SynthesisRows::Prepare turns down a repeat below 1 or above the pattern's width, and
    // BuildHiddenRows would then write the depth rows unsynthesised, so both cases must end here.
    // A repeat equal to the width passes.
    if (settings.repeatScale < 1) {
        return "Repeat Scale " + std::to_string(settings.repeatScale) +
               " is below 1: set the Repeat Scale or choose a pattern.";
    }
    if (settings.repeatScale > pattern.info.biWidth) {
        return "Repeat Scale " + std::to_string(settings.repeatScale) +
               " is wider than the pattern " + patternName + " (" +
               std::to_string(pattern.info.biWidth) +
               " pixels): choose the pattern again or set the Repeat Scale.";
    }
    return {};
}

}  // namespace molvex
