// Byte sinks: what the writers hand them arrives whole and in order, in memory as in
// a file, and a failed write is reported once, naming the sink.

#include "image/byte_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "image/gif_writer.h"
#include "image/picture_writers.h"
#include "tests/image_errors.h"
#include "tests/test_support.h"

namespace molvex::image {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteSink, SmallWritesAndLargeBlocksArriveInOrder) {
    Bytes expected;
    Bytes got;
    ByteSink sink = MemorySink(got);
    // Pieces of 1 to 3 bytes, then a block larger than any buffer, then more pieces.
    for (int i = 0; i < 100'000; ++i) {
        const Bytes piece(static_cast<size_t>(1 + i % 3), static_cast<uint8_t>(i));
        sink.Write(piece.data(), piece.size());
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    const Bytes block(3 << 20, 0x5A);
    sink.Write(block.data(), block.size());
    expected.insert(expected.end(), block.begin(), block.end());
    sink.Write("end", 3);
    expected.insert(expected.end(), {'e', 'n', 'd'});
    sink.Flush();
    EXPECT_EQ(got, expected);
}

TEST(ByteSink, AFailureIsKeptAndNamesTheSink) {
    int calls = 0;
    ByteSink sink("out.png", [&calls](const uint8_t*, size_t) {
        ++calls;
        return ENOSPC;
    });
    const Bytes block(1 << 20, 1);
    EXPECT_FALSE(sink.TryWrite(block.data(), block.size()));
    EXPECT_FALSE(sink.TryWrite("a", 1)) << "a sink that failed takes nothing more";
    EXPECT_EQ(test::ImageErrorOf([&] { sink.Flush(); }),
              "out.png: cannot write: No space left on device");
    EXPECT_EQ(calls, 1);
}

// Each writer gives the same bytes to memory as to a file.
TEST(ByteSink, EveryWriterWritesToMemoryWhatItWritesToAFile) {
    const test::TempFolder folder;
    IndexedImage indexed{Image<uint8_t>(5, 3, 1), {}, {}};
    indexed.palette.count = 2;
    indexed.palette.colours[1] = Rgb8{200, 100, 0};
    const RgbImage colour(4, 2, Rgb8{1, 2, 3});
    struct Case {
        const char* name;
        std::function<void(ByteSink&)> toSink;
        std::function<void(const std::string&)> toFile;
    };
    const Case cases[] = {
        {"PNG", [&](ByteSink& s) { WritePng(s, colour); },
         [&](const std::string& p) { WritePng(p, colour); }},
        {"bitmap", [&](ByteSink& s) { WriteBmp(s, indexed); },
         [&](const std::string& p) { WriteBmp(p, indexed); }},
        {"GIF",
         [&](ByteSink& s) {
             GifWriter gif(s, 5, 3, indexed.palette, 10);
             gif.AddFrame(indexed.indices);
             gif.Finish();
         },
         [&](const std::string& p) {
             GifWriter gif(p, 5, 3, indexed.palette, 10);
             gif.AddFrame(indexed.indices);
             gif.Finish();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes memory;
        ByteSink sink = MemorySink(memory);
        c.toSink(sink);
        c.toFile("file");
        EXPECT_FALSE(memory.empty());
        EXPECT_EQ(memory, folder.Read("file"));
    }
}

}  // namespace
}  // namespace molvex::image
