// The process's workers: started once and kept, every row done once whatever helps,
// work offered from inside work, failures passed back, and a task beside the caller
// that can be taken back.

#include "stereo/worker_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "stereo/parallel_rows.h"
#include "tests/held_workers.h"

namespace molvex::stereo {
namespace {

TEST(WorkerPool, RowsRunOnThreadsStartedOnceAndKept) {
    constexpr int kThreads = 4;
    ASSERT_EQ(ThreadCount(kThreads), kThreads) << "a test machine starts four threads";
    std::mutex lock;
    std::set<pid_t> seen;
    for (int call = 0; call < 50; ++call) {
        std::vector<std::atomic<int>> done(64);
        ForEachRow(64, kThreads, [&](int32_t row, int worker) {
            EXPECT_LT(worker, kThreads);
            ++done[static_cast<size_t>(row)];
            std::lock_guard<std::mutex> hold(lock);
            seen.insert(::gettid());
        });
        for (const std::atomic<int>& count : done) ASSERT_EQ(count, 1);
    }
    // Fresh threads each call would be some 150 kernel thread ids; the pool's are
    // the caller's and those of the workers it kept, however many it has.
    EXPECT_LE(seen.size(), static_cast<size_t>(ThreadCount(0)) + 1);
}

TEST(WorkerPool, WorkOfferedFromInsideWorkFinishes) {
    // Every worker busy with outer rows offers inner rows too: they must still be
    // done, by the offering thread itself when no other is free.
    std::atomic<int> inner{0};
    ForEachRow(32, 0, [&](int32_t, int) { ForEachRow(16, 0, [&](int32_t, int) { ++inner; }); });
    EXPECT_EQ(inner, 32 * 16);
}

// Rows past the failing one wait until it has failed, so that however the threads
// are scheduled, the failure comes while most rows are still to be dealt.
TEST(WorkerPool, AFailingRowStopsTheRestAndIsRethrown) {
    std::atomic<int> done{0};
    std::atomic<bool> failed{false};
    EXPECT_THROW(ForEachRow(100000, 4,
                            [&](int32_t row, int) {
                                if (row == 10) {
                                    failed = true;
                                    throw std::runtime_error("row 10");
                                }
                                while (row > 10 && !failed) std::this_thread::yield();
                                ++done;
                            }),
                 std::runtime_error);
    EXPECT_LT(done, 100000 - 1) << "rows after the failure were left";
    // And the pool works on afterwards.
    std::atomic<int> after{0};
    ForEachRow(100, 4, [&](int32_t, int) { ++after; });
    EXPECT_EQ(after, 100);
}

TEST(WorkerPool, ATaskBesideRunsOnAWorkerOrIsTakenBack) {
    std::atomic<bool> ran{false};
    {
        TaskBeside task([&] { ran = true; });
        while (!ran) {
        }
        EXPECT_FALSE(task.Withdraw()) << "a worker had it";
    }
    // With every worker held, the task waits and can be taken back.
    std::atomic<bool> late{false};
    {
        test::HeldWorkers held;
        TaskBeside task([&] { late = true; });
        EXPECT_TRUE(task.Withdraw());
        held.Release();
    }
    EXPECT_FALSE(late) << "a task taken back never runs";
}

}  // namespace
}  // namespace molvex::stereo
