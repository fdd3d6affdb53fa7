// Frames made on several threads and handed on in order, with only a few made ahead
// of the one being handed on.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "stereo/animation.h"

namespace molvex::stereo {
namespace {

// A frame whose single pixel holds its number, made in a time that varies with it.
Stereogram NumberedFrame(int frame) {
    std::this_thread::sleep_for(std::chrono::microseconds((frame * 7919) % 3000));
    Stereogram picture;
    picture.indexed.indices = image::Image<uint8_t>(1, 1, static_cast<uint8_t>(frame));
    return picture;
}

TEST(FramesInOrder, HandedOnInOrderWithFewMadeAhead) {
    constexpr int kThreads = 4;
    std::atomic<int> made{0}, taken{0}, mostAhead{0};
    std::vector<int> order;
    MakeFramesInOrder(
        {10, 69}, kThreads,
        [&](int frame) {
            Stereogram picture = NumberedFrame(frame);
            const int ahead = ++made - taken;
            int seen = mostAhead;
            while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
            }
            return picture;
        },
        [&](int frame, Stereogram& picture) {
            // A slow writer: the makers must wait for it rather than pile frames up.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(picture.indexed.indices.At(0, 0), frame);
            order.push_back(frame);
            ++taken;
        });
    std::vector<int> expected(60);
    for (int i = 0; i < 60; ++i) expected[static_cast<size_t>(i)] = 10 + i;
    EXPECT_EQ(order, expected);
    // The window's frames, and the one the writer holds.
    EXPECT_LE(mostAhead, kThreads * kFramesAheadPerThread + 1);
    EXPECT_GE(mostAhead, 2) << "the threads did work ahead";
}

TEST(FramesInOrder, FailureStopsTheWorkAndComesBack) {
    std::atomic<int> made{0};
    std::vector<int> order;
    const auto run = [&](bool failInTake) {
        MakeFramesInOrder(
            {0, 999}, 3,
            [&](int frame) {
                ++made;
                if (!failInTake && frame == 20) throw std::runtime_error("frame 20 is bad");
                return NumberedFrame(frame);
            },
            [&](int frame, Stereogram&) {
                if (failInTake && frame == 20) throw std::runtime_error("cannot write 20");
                order.push_back(frame);
            });
    };
    const auto inOrderBefore20 = [&] {
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] != static_cast<int>(i)) return false;
        }
        return order.size() <= 20;
    };
    EXPECT_THROW(run(false), std::runtime_error);
    EXPECT_TRUE(inOrderBefore20()) << "frames before the bad one only, in order";
    EXPECT_LE(made, 21 + 3 * kFramesAheadPerThread) << "and few made past it";
    made = 0;
    order.clear();
    EXPECT_THROW(run(true), std::runtime_error);
    EXPECT_EQ(order.size(), 20u) << "every frame before the one that could not be written";
    EXPECT_LE(made, 21 + 3 * kFramesAheadPerThread + 1);
}

TEST(FramesInOrder, FramesInFlightFitTheBudgetAndTheThreadsGoToTheRows) {
    struct Case {
        int threads;
        size_t bytesPerFrame, budget;
        FrameFlow flow;  // makers, threads per frame, frames ahead
    };
    const Case cases[] = {
        {8, 100, 10000, {8, 1, 16}},   // small frames: two ahead per thread
        {8, 3000, 10000, {3, 3, 3}},   // three fit: three makers of 8 / 3 threads, rounded up
        {8, 20000, 10000, {1, 8, 1}},  // none fits: one at a time, on every thread
        {1, 1, size_t{1} << 40, {1, 1, 2}},
        {6, 2500, 10000, {4, 2, 4}},  // 6 / 4 threads each, rounded up
    };
    for (const Case& c : cases) {
        const FrameFlow flow = FlowWithin(c.threads, c.bytesPerFrame, c.budget);
        EXPECT_EQ(flow.makers, c.flow.makers) << c.threads << " threads, " << c.bytesPerFrame;
        EXPECT_EQ(flow.threadsPerFrame, c.flow.threadsPerFrame) << c.threads << " threads";
        EXPECT_EQ(flow.framesAhead, c.flow.framesAhead) << c.threads << " threads";
    }

    // One frame ahead on four threads: the one being taken and one more at most.
    std::atomic<int> made{0}, taken{0}, mostAhead{0};
    std::vector<int> order;
    MakeFramesInOrder(
        {0, 39}, 4,
        [&](int frame) {
            const int ahead = ++made - taken;
            int seen = mostAhead;
            while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
            }
            return NumberedFrame(frame);
        },
        [&](int frame, Stereogram&) {
            order.push_back(frame);
            ++taken;
        },
        1);
    EXPECT_EQ(order.size(), 40u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_LE(mostAhead, 2);
}

// A player steps through frames 10..14 and round again, either way.
TEST(StepWithin, GoesRoundTheSpanEitherWay) {
    struct Case {
        FrameSpan span;
        int frame, steps, expected;
    };
    const Case cases[] = {
        {{10, 14}, 12, 1, 13},  {{10, 14}, 14, 1, 10},  {{10, 14}, 10, -1, 14},
        {{10, 14}, 12, -7, 10}, {{10, 14}, 11, 13, 14}, {{10, 14}, 12, 0, 12},
        {{3, 3}, 3, 1, 3},      {{3, 3}, 3, -2, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepWithin(c.span, c.frame, c.steps), c.expected)
            << c.frame << " by " << c.steps << " in " << c.span.first << "-" << c.span.last;
    }
}

}  // namespace
}  // namespace molvex::stereo
