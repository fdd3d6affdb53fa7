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

}  // namespace
}  // namespace molvex::stereo
