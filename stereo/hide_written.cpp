// A stereogram written to its file while it is made, by a worker beside the
// synthesis that takes the rows as those above them are finished. A PNG file is
// compressed from the top down as the rows come; a bitmap's rows go bottom row first,
// so they are placed in the temporary file at their own offsets, a block at a time.
// On a 4096 x 4096 picture the writing (some 7 ms for the bitmap, 90 for the PNG
// file, on one thread) then runs beside the synthesis instead of after it.

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "image/image_error.h"
#include "image/output_file.h"
#include "stereo/constrained_stripes.h"
#include "stereo/hide_stereogram.h"
#include "stereo/parallel_rows.h"
#include "stereo/worker_pool.h"

namespace molvex::stereo {

namespace {

// A bitmap's rows are written in blocks of about this size: fewer system calls, and
// the writer wakes a few times a picture rather than at every row.
constexpr size_t kBlockBytes = size_t{1} << 20;

// The rows made from the top, as the synthesis tells them to the writer.
class RowsMade {
  public:
    void Tell(int32_t made) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            made_ = made;
        }
        changed_.notify_one();
    }
    // No more rows come: all of them (whole), or the synthesis failed.
    void End(int32_t height, bool whole) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            ended_ = true;
            if (whole) made_ = height;
        }
        changed_.notify_one();
    }
    // Waits until rows rows are made or no more come; returns how many are made.
    int32_t WaitFor(int32_t rows) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return ended_ || made_ >= rows; });
        return made_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    int32_t made_ = 0;
    bool ended_ = false;
};

// Places rows [from, to) of indices in the file, bottom row first as the file has them.
void PlaceRows(image::OutputFile& file, const image::PaletteBmpPlan& plan,
               const image::Image<uint8_t>& indices, int32_t from, int32_t to, int32_t rowsPerBlock,
               std::vector<uint8_t>& block) {
    const auto width = static_cast<size_t>(indices.Width());
    while (from < to) {
        const int32_t first = std::max(from, to - rowsPerBlock);
        block.assign(static_cast<size_t>(to - first) * plan.rowBytes, 0);
        for (int32_t y = first; y < to; ++y) {
            std::copy_n(indices.Row(y), width,
                        block.data() + static_cast<size_t>(to - 1 - y) * plan.rowBytes);
        }
        file.WriteAt(block.data(), block.size(), plan.RowAt(to - 1));
        to = first;
    }
}

// The bitmap's headers, then its rows a block at a time as they are made.
void WriteBitmapAsMade(image::OutputFile& file, const image::IndexedImage& picture,
                       RowsMade& made) {
    const image::Image<uint8_t>& indices = picture.indices;
    const int32_t height = indices.Height();
    const image::PaletteBmpPlan plan = image::PlanPaletteBmp(
        indices.Width(), height, picture.palette, picture.resolution, file.Path());
    const auto rowsPerBlock =
        static_cast<int32_t>(std::max<size_t>(1, kBlockBytes / plan.rowBytes));
    file.WriteAt(plan.head.data(), plan.head.size(), 0);
    std::vector<uint8_t> block;
    int32_t written = 0;
    while (written < height) {
        const int32_t ready = made.WaitFor(std::min(height, written + rowsPerBlock));
        // Ended short of the rows waited for: the synthesis failed, and the file goes.
        if (ready < std::min(height, written + rowsPerBlock) && ready == written) return;
        PlaceRows(file, plan, indices, written, ready, rowsPerBlock, block);
        written = ready;
    }
}

// The PNG file from the top down, each row as soon as it is made.
void WritePngAsMade(image::OutputFile& file, const image::IndexedImage& picture,
                    const image::PngSettings& settings, RowsMade& made) {
    const image::Image<uint8_t>& indices = picture.indices;
    image::WritePalettePngRows(file.Sink(), indices.Width(), indices.Height(), picture.palette,
                               settings, [&](int32_t y, uint8_t* row) {
                                   if (made.WaitFor(y + 1) <= y)
                                       image::FailImage(file.Path(), "the rows were not made");
                                   std::copy_n(indices.Row(y), indices.Width(), row);
                               });
}

}  // namespace

std::unique_ptr<HiddenStereogram> HiddenStereogram::MadeAndWritten(
    std::unique_ptr<DepthRows> depth, const HidePattern& pattern, const HideSettings& settings,
    const std::string& path, image::FileKind format, image::Resolution resolution) {
    DepthRows& rows = *depth;
    std::unique_ptr<HiddenStereogram> made(
        new HiddenStereogram(rows, pattern, settings, path, resolution, Unmade{}));
    made->ownedDepth_ = std::move(depth);
    // Palette indices, not kept for measuring, on more than one thread; a PNG file's
    // palette goes out before its rows, so the pattern's indices must all lie in it.
    const image::Image<uint8_t>& chosen = made->chosen_.indices;
    const bool inPalette = chosen.Pixels().empty() ||
                           *std::max_element(chosen.Pixels().begin(), chosen.Pixels().end()) <
                               made->chosen_.palette.count;
    const bool asMade =
        !made->reduced_ && made->chosenColours_.Empty() && settings.oversample == 1 &&
        !settings.keepForMeasuring && ThreadCount(settings.threads) > 1 &&
        (format == image::FileKind::kBitmap || (format == image::FileKind::kPng && inPalette));
    if (asMade) {
        made->SynthesizeWriting(rows, path, format);
    } else {
        if (!made->reduced_) made->Synthesize(rows);
        made->Write(path, format);
    }
    return made;
}

void HiddenStereogram::SynthesizeWriting(DepthRows& depth, const std::string& path,
                                         image::FileKind format) {
    image::OutputFile file(path);
    const bool png = format == image::FileKind::kPng;
    if (file.InPlace() && !png) {
        // Standard output or a device takes a bitmap's bytes in order only.
        Synthesize(depth);
        Write(file.Sink(), format);
        file.Commit();
        return;
    }
    made_.indexed.palette = chosen_.palette;
    made_.indexed.resolution = resolution_;
    image::Image<uint8_t>& indices = made_.indexed.indices;
    // Every row is made before it is read, by the workers, who touch its pages first.
    indices = image::Image<uint8_t>(width_, height_, image::Unfilled{});
    ConstrainedStripes stripes(depth, chosen_, settings_);

    RowsMade made;
    std::exception_ptr writeFailure;
    const image::PngSettings pngSettings = PngSettings();
    const auto write = [&] {
        try {
            png ? WritePngAsMade(file, made_.indexed, pngSettings, made)
                : WriteBitmapAsMade(file, made_.indexed, made);
        } catch (...) {
            writeFailure = std::current_exception();
        }
    };
    std::optional<TaskBeside> writer(std::in_place, write);
    try {
        stripes.MakeIndices(0, height_, indices.Row(0), [&](int32_t rows) { made.Tell(rows); });
    } catch (...) {
        // The writer stops, and the temporary file goes.
        made.End(height_, false);
        writer.reset();
        throw;
    }
    made.End(height_, true);
    // No worker was free for the writer: it writes every row here, after them.
    if (writer->Withdraw()) write();
    writer.reset();
    if (writeFailure) std::rethrow_exception(writeFailure);
    made_.stats = stripes.Stats();
    file.Commit();
}

}  // namespace molvex::stereo
