// molvex-decode: the depth a stereogram hides, as a grey picture, white nearest.

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "image/image_error.h"
#include "image/output_file.h"
#include "image/picture_writers.h"
#include "image/temp_files.h"
#include "stereo/decoder.h"
#include "stereo/stereogram_rows.h"
#include "tools/molvex_decode/decode_options.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "molvex-decode: %s\n", message.c_str());
    return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace molvex;
    const decode_cli::ParseResult parsed =
        decode_cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr,
                     "molvex-decode: %s\nTry 'molvex-decode --help' for more information.\n",
                     parsed.error.c_str());
        return kBadUsage;
    }
    const decode_cli::CommandLine& line = parsed.line;
    if (line.help) {
        std::fputs(decode_cli::kUsage, stdout);
        return kDone;
    }
    if (line.version) {
        std::fputs(decode_cli::kVersion, stdout);
        return kDone;
    }

    image::InstallInterruptCleanup();
    if (image::SameFile(line.output, line.stereogram)) {
        return Fail(line.output + ": is the stereogram " + line.stereogram +
                    "; choose another output");
    }
    stereo::DecodedDepth decoded;
    try {
        // Read row by row, as often as the decoder needs, never held whole.
        stereo::PictureFileRows rows(line.stereogram);
        decoded = stereo::DecodeStereogram(rows, line.options);
    } catch (const image::ImageError& error) {
        return Fail(error.what());
    } catch (const stereo::DecodeError& error) {
        return Fail(line.stereogram + ": " + error.what());
    } catch (const std::bad_alloc&) {
        return Fail(line.stereogram + ": too large to hold in memory");
    }
    try {
        // Level 3 writes a 1920 x 1080 depth picture in well under half the time of
        // the default 6, for a file about a fifth larger.
        image::PngSettings settings;
        settings.zlibLevel = 3;
        image::WritePng(line.output, decoded.depth, settings);
    } catch (const image::ImageError& error) {
        return Fail(error.what());
    }
    // The figures keep out of the way of a picture written to standard output.
    const bool picturePiped = line.output == image::kStandardOutput;
    std::fprintf(picturePiped ? stderr : stdout,
                 "far separation %.1f px, near %.1f px, matched %.1f%% of pixels\n",
                 decoded.farSeparation, decoded.nearSeparation, 100 * decoded.matchedShare);
    return kDone;
}
