#pragma once
// Matching a stereogram read row by row, in bounded memory: a sample of rows held for
// the search, then the whole picture a chunk of rows at a time, holding only that
// chunk's rows, the window's rows beside it and its separations.

#include <cstdint>
#include <functional>
#include <span>

#include "image/image.h"
#include "stereo/colour_planes.h"
#include "stereo/separation_histogram.h"
#include "stereo/separation_matching.h"
#include "stereo/stereogram_rows.h"

namespace molvex::stereo {

// The rows of the bands and the window's rows around them, read in one pass.
ColourPlanes ReadBandRows(StereogramRows& rows, std::span<const RowBand> bands);

// Rows to match at a time: as many as `bytes` holds at 10 bytes a pixel (colour of two
// chunks and separation), but at least a few bands for each thread, and at most the
// picture.
int32_t ChunkRows(int32_t width, int32_t height, int threads, int64_t bytes);

// Matches every row over the span, chunkRows at a time from the top, and hands each
// chunk's separations to take: picture rows first..first+count-1 as rows 0..count-1
// of chunk.
using ChunkTaker =
    std::function<void(int32_t first, int32_t count, const image::Image<float>& chunk)>;
void MatchInChunks(StereogramRows& rows, SeparationSpan span, MatchRule rule, int threads,
                   int32_t chunkRows, const ChunkTaker& take);

// Counts rows 0..count-1 of a chunk into the histogram, on `threads` threads.
void CountChunk(SeparationHistogram& histogram, const image::Image<float>& chunk, int32_t count,
                SeparationSpan span, int threads);

}  // namespace molvex::stereo
