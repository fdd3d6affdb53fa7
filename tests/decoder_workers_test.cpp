// The decoder's chunks with every worker busy: the next chunk's rows, read ahead on a
// worker when one is free, are read after the matching instead, and the answer is the
// whole picture's.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "stereo/decoder.h"
#include "stereo/parallel_rows.h"
#include "stereo/stereogram_rows.h"
#include "stereo/worker_pool.h"
#include "tests/hand_made_stereograms.h"
#include "tests/held_workers.h"

namespace molvex {
namespace {

TEST(DecoderWorkers, ChunksReadWithoutAFreeWorkerGiveTheWholePicturesAnswer) {
    const image::RgbImage picture =
        test::HandMadeStereogram(test::Steps(400, 200, 40), 80, 60, test::Colouring(test::Texture));
    const stereo::DecodedDepth whole = stereo::DecodeStereogram(picture, {});
    test::HeldWorkers held;
    stereo::DecodeOptions chunked;
    chunked.threads = 4;
    chunked.workingBytes = 1;
    stereo::ImageRows rows(picture);
    const stereo::DecodedDepth streamed = stereo::DecodeStereogram(rows, chunked);
    held.Release();
    EXPECT_EQ(streamed.depth, whole.depth);
    EXPECT_EQ(streamed.farSeparation, whole.farSeparation);
    EXPECT_EQ(streamed.nearSeparation, whole.nearSeparation);
}

}  // namespace
}  // namespace molvex
