// Models are read in a child process: what the reader makes or refuses comes back
// whole, and a reader that dies or scribbles over memory harms only the child.

#include "depth/child_process_reader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>

#include "image/image_error.h"

namespace molvex {
namespace {

int touchedByReader = 0;

TEST(ChildProcessReader, HandsBackTheMeshAndKeepsTheReadersWritesToItself) {
    // More corners than a pipe holds at once, and than one block of the reading.
    depth::Mesh made;
    for (int i = 0; i < 3 * 70000; ++i) {
        made.corners.push_back({static_cast<float>(i), -0.5f * static_cast<float>(i), 1e-30f});
    }
    const depth::Mesh got = depth::ReadInChildProcess(
        [&] {
            touchedByReader = 1;
            return made;
        },
        "big.obj");
    EXPECT_TRUE(got.corners == made.corners);
    EXPECT_EQ(touchedByReader, 0);
}

TEST(ChildProcessReader, PassesOnRefusalsAndWantOfMemory) {
    try {
        depth::ReadInChildProcess(
            []() -> depth::Mesh { image::FailImage("bad.ply", "cannot read the model: no faces"); },
            "bad.ply");
        ADD_FAILURE() << "no refusal";
    } catch (const image::ImageError& error) {
        EXPECT_STREQ(error.what(), "bad.ply: cannot read the model: no faces");
    }
    EXPECT_THROW(
        depth::ReadInChildProcess([]() -> depth::Mesh { throw std::bad_alloc(); }, "huge.ply"),
        std::bad_alloc);
}

TEST(ChildProcessReader, AReaderThatDiesIsARefusal) {
    const auto dies = [](int signal) {
        return [signal]() -> depth::Mesh {
            std::raise(signal);
            return {};
        };
    };
    for (const int signal : {SIGKILL, SIGABRT}) {
        try {
            depth::ReadInChildProcess(dies(signal), "broken.ply");
            ADD_FAILURE() << "no refusal for signal " << signal;
        } catch (const image::ImageError& error) {
            EXPECT_STREQ(error.what(),
                         "broken.ply: cannot read the model: assimp's reader crashed on it");
        }
    }
}

}  // namespace
}  // namespace molvex
