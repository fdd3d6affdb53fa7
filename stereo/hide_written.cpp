// A stereogram written to its file while it is made. A bitmap's rows go bottom row
// first, so they are placed in the temporary file at their own offsets, in blocks,
// by a worker beside the synthesis, as the rows from the top are finished: on a
// 4096 x 4096 picture the writing (some 7 ms on one thread) then ends a moment after
// the last row instead of after it.

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "image/output_file.h"
#include "image/picture_writers.h"
#include "stereo/constrained_stripes.h"
#include "stereo/hide_stereogram.h"
#include "stereo/parallel_rows.h"
#include "stereo/worker_pool.h"

namespace molvex::stereo {

namespace {

// Rows are written in blocks of about this size: fewer system calls, and the writer
// wakes a few times a picture rather than at every row.
constexpr size_t kBlockBytes = size_t{1} << 20;

// The rows made from the top, as the synthesis tells them to the writer.
struct RowsMade {
    std::mutex lock;
    std::condition_variable changed;
    int32_t made = 0;
    bool ended = false;  // no more will be made
};

// Places rows [from, to) of indices in the file, bottom row first as the file has them.
void PlaceRows(image::OutputFile& file, const image::PaletteBmpPlan& plan,
               const image::Image<uint8_t>& indices, int32_t from, int32_t to,
               std::vector<uint8_t>& block) {
    const auto width = static_cast<size_t>(indices.Width());
    const auto rowsPerBlock =
        static_cast<int32_t>(std::max<size_t>(1, kBlockBytes / plan.rowBytes));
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

}  // namespace

std::unique_ptr<HiddenStereogram> HiddenStereogram::MadeAndWritten(
    std::unique_ptr<DepthRows> depth, const HidePattern& pattern, const HideSettings& settings,
    const std::string& path, image::FileKind format, image::Resolution resolution) {
    // Only an indexed bitmap, not kept for measuring, made on more than one thread.
    const bool overlaps = format == image::FileKind::kBitmap && settings.oversample == 1 &&
                          !settings.keepForMeasuring && ThreadCount(settings.threads) > 1;
    if (!overlaps) {
        auto made = std::make_unique<HiddenStereogram>(std::move(depth), pattern, settings, path,
                                                       resolution);
        made->Write(path, format);
        return made;
    }
    DepthRows& rows = *depth;
    std::unique_ptr<HiddenStereogram> made(
        new HiddenStereogram(rows, pattern, settings, path, resolution, Unmade{}));
    made->ownedDepth_ = std::move(depth);
    made->SynthesizeWriting(rows, path);
    return made;
}

void HiddenStereogram::SynthesizeWriting(DepthRows& depth, const std::string& path) {
    image::OutputFile file(path);
    if (file.InPlace()) {
        // Standard output or a device takes the bytes in order only.
        Synthesize(depth);
        Write(file.Sink(), image::FileKind::kBitmap);
        file.Commit();
        return;
    }
    made_.indexed.palette = chosen_.palette;
    made_.indexed.resolution = resolution_;
    const image::PaletteBmpPlan plan =
        image::PlanPaletteBmp(width_, height_, made_.indexed.palette, resolution_, path);
    image::Image<uint8_t>& indices = made_.indexed.indices;
    // Every row is made before it is read, by the workers, who touch its pages first.
    indices = image::Image<uint8_t>(width_, height_, image::Unfilled{});
    ConstrainedStripes stripes(depth, chosen_, settings_);

    RowsMade progress;
    std::exception_ptr writeFailure;
    const auto rowsPerBlock =
        static_cast<int32_t>(std::max<size_t>(1, kBlockBytes / plan.rowBytes));
    const auto writeRows = [&] {
        try {
            file.WriteAt(plan.head.data(), plan.head.size(), 0);
            std::vector<uint8_t> block;
            int32_t written = 0;
            for (;;) {
                int32_t made = 0;
                bool ended = false;
                {
                    std::unique_lock<std::mutex> hold(progress.lock);
                    progress.changed.wait(hold, [&] {
                        return progress.ended || progress.made - written >= rowsPerBlock;
                    });
                    made = progress.made;
                    ended = progress.ended;
                }
                PlaceRows(file, plan, indices, written, made, block);
                written = made;
                if (ended) return;
            }
        } catch (...) {
            writeFailure = std::current_exception();
        }
    };
    const auto end = [&](bool whole) {
        {
            std::lock_guard<std::mutex> hold(progress.lock);
            progress.ended = true;
            if (whole) progress.made = height_;
        }
        progress.changed.notify_one();
    };

    std::optional<TaskBeside> writer(std::in_place, writeRows);
    try {
        stripes.MakeIndices(0, height_, indices.Row(0), [&](int32_t made) {
            {
                std::lock_guard<std::mutex> hold(progress.lock);
                progress.made = made;
            }
            progress.changed.notify_one();
        });
    } catch (...) {
        // The writer stops at its next block, and the temporary file goes.
        end(false);
        writer.reset();
        throw;
    }
    end(true);
    // No worker was free for the writer: it writes every row here, after them.
    if (writer->Withdraw()) writeRows();
    writer.reset();
    if (writeFailure) std::rethrow_exception(writeFailure);
    made_.stats = stripes.Stats();
    file.Commit();
}

}  // namespace molvex::stereo
