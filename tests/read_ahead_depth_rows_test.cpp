// ReadAheadDepthRows hands on its source's rows in order, whatever the size of its
// ring, from the top again when rewound, and passes on what the source throws at the
// row where it threw.

#include "stereo/read_ahead_depth_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "stereo/parallel_rows.h"
#include "stereo/worker_pool.h"
#include "tests/held_workers.h"

namespace molvex::stereo {
namespace {

constexpr int32_t kWidth = 3;
constexpr int32_t kHeight = 7;

// Row y, column x holds y + x / 10, so a row out of order or a column shifted shows.
float Depth(int32_t x, int32_t y) {
    return static_cast<float>(y) + static_cast<float>(x) / 10;
}

// The rows above, failing at row failAt (none when it is kHeight).
class CountingRows : public DepthRows {
  public:
    explicit CountingRows(int32_t failAt) : failAt_(failAt) {}
    int32_t Width() const override { return kWidth; }
    int32_t Height() const override { return kHeight; }
    void Read(float* z) override {
        if (next_ == failAt_) throw std::runtime_error("row " + std::to_string(next_));
        for (int32_t x = 0; x < kWidth; ++x) z[x] = Depth(x, next_);
        ++next_;
    }

  private:
    int32_t failAt_;
    int32_t next_ = 0;
};

TEST(ReadAheadDepthRows, HandsOnEveryRowInOrderForAnyRingSize) {
    for (const int32_t ahead : {1, 2, 3, kHeight, 100}) {
        ReadAheadDepthRows rows(std::make_unique<CountingRows>(kHeight), ahead);
        ASSERT_EQ(rows.Width(), kWidth);
        ASSERT_EQ(rows.Height(), kHeight);
        std::vector<float> z(kWidth);
        for (int32_t y = 0; y < kHeight; ++y) {
            rows.Read(z.data());
            for (int32_t x = 0; x < kWidth; ++x)
                EXPECT_EQ(z[static_cast<size_t>(x)], Depth(x, y))
                    << ahead << " ahead, " << x << "," << y;
        }
        EXPECT_THROW(rows.Read(z.data()), std::logic_error) << ahead << " ahead";
    }
}

// The rows above, read again from the top when rewound; the test can wait until a
// reading has come so far, so that the reader ahead is known to have begun.
class WatchedRows : public DepthRows {
  public:
    int32_t Width() const override { return kWidth; }
    int32_t Height() const override { return kHeight; }
    void Read(float* z) override {
        std::lock_guard<std::mutex> hold(lock_);
        for (int32_t x = 0; x < kWidth; ++x) z[x] = Depth(x, next_);
        ++next_;
        read_.notify_all();
    }
    bool Rewindable() const override { return true; }
    void Rewind() override {
        std::lock_guard<std::mutex> hold(lock_);
        next_ = 0;
    }
    bool AwaitRows(int32_t rows) {
        std::unique_lock<std::mutex> hold(lock_);
        return read_.wait_for(hold, std::chrono::seconds(20), [&] { return next_ >= rows; });
    }

  private:
    std::mutex lock_;
    std::condition_variable read_;
    int32_t next_ = 0;
};

// Rewound after any number of rows, the reader ahead waiting on a full ring or still
// reading, the rows start again from the top.
TEST(ReadAheadDepthRows, StartsAgainFromTheTopWhenRewound) {
    for (const int32_t ahead : {1, 3, 100}) {
        for (const int32_t taken : {0, 2, kHeight}) {
            SCOPED_TRACE(std::to_string(ahead) + " ahead, rewound after " + std::to_string(taken));
            auto source = std::make_unique<WatchedRows>();
            WatchedRows& watched = *source;
            ReadAheadDepthRows rows(std::move(source), ahead);
            ASSERT_TRUE(rows.Rewindable());
            std::vector<float> z(kWidth);
            ASSERT_TRUE(watched.AwaitRows(1)) << "the reader ahead never began";
            for (int32_t y = 0; y < taken; ++y) rows.Read(z.data());
            rows.Rewind();
            ASSERT_TRUE(watched.AwaitRows(1)) << "the reader ahead never began again";
            for (int32_t y = 0; y < kHeight; ++y) {
                rows.Read(z.data());
                EXPECT_EQ(z[1], Depth(1, y));
            }
        }
    }
}

TEST(ReadAheadDepthRows, ThrowsTheSourcesErrorAtTheRowThatFailed) {
    for (const int32_t failAt : {0, 4}) {
        ReadAheadDepthRows rows(std::make_unique<CountingRows>(failAt), 2);
        std::vector<float> z(kWidth);
        for (int32_t y = 0; y < failAt; ++y) {
            rows.Read(z.data());
            EXPECT_EQ(z[0], Depth(0, y));
        }
        try {
            rows.Read(z.data());
            ADD_FAILURE() << "row " << failAt << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "row " + std::to_string(failAt));
        }
    }
}

TEST(ReadAheadDepthRows, StopsWhenLeftBeforeTheEnd) {
    // The reader waits for room in a ring of one row; leaving must not wait for it.
    ReadAheadDepthRows rows(std::make_unique<CountingRows>(kHeight), 1);
    std::vector<float> z(kWidth);
    rows.Read(z.data());
    EXPECT_EQ(z[1], Depth(1, 0));
}

TEST(ReadAheadDepthRows, ReadsItsRowsItselfWhenNoWorkerIsFree) {
    // Every worker held: the read-ahead cannot start, and waiting for it would wait
    // for ever; the rows come all the same, in order, errors included.
    {
        test::HeldWorkers held;
        ReadAheadDepthRows rows(std::make_unique<CountingRows>(5), 2);
        std::vector<float> z(kWidth);
        for (int32_t y = 0; y < 5; ++y) {
            rows.Read(z.data());
            EXPECT_EQ(z[2], Depth(2, y));
        }
        EXPECT_THROW(rows.Read(z.data()), std::runtime_error);
        held.Release();
    }
}

}  // namespace
}  // namespace molvex::stereo
