// molvex-hide-floor DEPTH PATTERN OUTPUT: the least a hide must do with these files,
// as the yardstick molvex-hide is timed against. It reads the depth image (a bitmap
// row by row, or a PNG decoded through libpng) and as many pattern rows as a hide
// reads, and writes an output of the hidden file's size, through the same file layer
// and the same temporary-file-and-rename; it makes no picture.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "bitmap/row_reader.h"
#include "engine/hide_output.h"
#include "image/depth_row_reader.h"
#include "image/image_error.h"
#include "image/pattern_reader.h"
#include "image/picture_reader.h"
#include "platform/files.h"
#include "platform/program_end.h"
#include "tools/common/failure.h"
#include "tools/molvex_hide/scratch_files.h"

namespace {

using namespace molvex;
using namespace molvex::cli;

bool IsPng(const std::string& path) {
    uint8_t head[8] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) Fail(path + ": cannot open");
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return image::HasPngSignature(head, got);
}

// Reads the pattern's rows in turn, starting again at its first row when it ends.
class PatternRows {
  public:
    explicit PatternRows(const std::string& path) {
        file_.Open(path);
        ReadFileHeader(file_, header_.file);
        ReadInfoHeader(file_, header_.info);
        row_.resize(static_cast<size_t>(StoredRowBytes(header_.info.biWidth, 8)));
        file_.Seek(header_.file.bfOffBits);
    }
    void Next() {
        if (file_.Eof()) file_.Seek(header_.file.bfOffBits);
        file_.ReadExact(row_.data(), row_.size());
    }

  private:
    ByteFile file_;
    ImageHeader header_;
    std::vector<uint8_t> row_;
};

void Floor(const std::string& depthPath, const std::string& patternPath,
           const std::string& outputPath) {
    const bool pngPattern = IsPng(patternPath);
    if (pngPattern) image::ReadPattern(patternPath, image::ReadLimits{});
    std::optional<PatternRows> pattern;
    if (!pngPattern) pattern.emplace(patternPath);

    TempFile temp = TempFileBeside(".", ".floor.", outputPath);
    ByteFile output;
    output.Create(temp.Path());
    std::vector<uint8_t> row;
    int32_t width = 0;
    const auto writeRow = [&](const uint8_t* pixels) {
        if (pattern) pattern->Next();
        output.Write(pixels, row.size());
    };
    ImageHeader header;
    PaletteTable palette{};
    if (IsPng(depthPath)) {
        image::PictureReader png(depthPath);
        const image::PictureInfo& info = png.Info();
        width = info.width;
        header.info.biWidth = width;
        header.info.biHeight = info.height;
        row.resize(static_cast<size_t>(OutputRowBytes(width)));
        WriteOutputHeaders(output, OutputHeaderFor(header, header.info.biHeight));
        WriteOutputPalette(output, palette);
        image::DepthRowReader rows(png);
        for (int32_t y = 0; y < info.height; ++y) {
            rows.Read(row.data());
            writeRow(row.data());
        }
    } else {
        ByteFile depth;
        depth.Open(depthPath);
        ReadFileHeader(depth, header.file);
        ReadInfoHeader(depth, header.info);
        ReadPalette(depth, header.info, palette);
        width = header.info.biWidth;
        row.resize(static_cast<size_t>(OutputRowBytes(width)));
        WriteOutputHeaders(output, OutputHeaderFor(header, header.info.biHeight));
        WriteOutputPalette(output, palette);
        depth.Seek(header.file.bfOffBits);
        for (int32_t y = 0; y < header.info.biHeight; ++y) {
            depth.ReadExact(row.data(), row.size());
            writeRow(row.data());
        }
        depth.Close();
    }
    output.Close();
    temp.CommitTo(outputPath);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: molvex-hide-floor DEPTH PATTERN OUTPUT\n", stderr);
        return 2;
    }
    try {
        Floor(argv[1], argv[2], argv[3]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "molvex-hide-floor: %s\n", failure.message.c_str());
        return 1;
    } catch (const image::ImageError& error) {
        std::fprintf(stderr, "molvex-hide-floor: %s\n", error.what());
        return 1;
    } catch (const ProgramEnd& end) {
        std::fprintf(stderr, "molvex-hide-floor: run-time error %d\n", end.exitCode);
        return 1;
    }
    return 0;
}
