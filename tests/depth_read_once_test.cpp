// molvex-hide opens a depth map once, whatever it must learn from it: the method its
// kind implies, its size and resolution, its rows, and the report's separations,
// also when it reads the rows twice. Counted by strace over the built binary.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "image/picture_reader.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

using test::ToolRun;

// The openat calls on name that the traced command made, in all its threads.
int OpensOf(const std::string& name, const std::vector<std::string>& arguments) {
    const ToolRun run =
        test::RunCommand(test::WithoutLeakCheck("strace -f -qq -e trace=openat -o trace.txt " +
                                                test::ToolCommand("molvex-hide", arguments)));
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream trace(test::Slurp("trace.txt"));
    int opens = 0;
    for (std::string line; std::getline(trace, line);) {
        if (line.find("\"" + name + "\"") != std::string::npos) ++opens;
    }
    return opens;
}

TEST(DepthReadOnce, EachHideOpensItsDepthMapOnce) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
    test::TempFolder folder;
    // 16-bit grey: its kind and its file's signature both decide the method.
    test::PngFixture depth = test::MakePng(200, 60, PNG_COLOR_TYPE_GRAY, 16);
    for (int y = 0; y < depth.height; ++y) {
        for (int x = 0; x < depth.width; ++x)
            depth.samples.push_back(static_cast<uint16_t>(x * 300 + y * 20));
    }
    test::WriteFileBytes("depth.png", test::EncodePng(depth));
    test::PngFixture pattern = test::MakePng(40, 40, PNG_COLOR_TYPE_RGB);
    for (int i = 0; i < 40 * 40; ++i) {
        pattern.samples.insert(pattern.samples.end(),
                               {static_cast<uint16_t>(i % 251), static_cast<uint16_t>(i % 13 * 19),
                                static_cast<uint16_t>(i % 7 * 36)});
    }
    test::WriteFileBytes("pattern.png", test::EncodePng(pattern));
    const std::vector<std::vector<std::string>> runs = {
        {"depth.png", "pattern.png", "out.png"},                     // the method from the file
        {"--report", "depth.png", "pattern.png", "out.png"},         // and its report
        {"--method=constrained", "depth.png", "dots:4", "out.png"},  // the method given
        {"--report", "--oversample=4", "depth.png", "pattern.png", "out.bmp"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        EXPECT_EQ(OpensOf("depth.png", arguments), 1) << test::Joined(arguments);
    }
}

// From three stripes of the colour reduction on (67.1 million pixels), an oversampled
// picture reduced to a palette is made twice, its depth map read again through the
// descriptor it was opened with. A bitmap, whose rows go bottom first, shows the
// colours the PNG shows.
TEST(DepthReadOnce, APictureMadeTwiceForItsPaletteOpensItsDepthMapOnce) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
    test::TempFolder folder;
    constexpr int kSide = 8200;
    test::PngFixture depth = test::MakePng(kSide, kSide);
    depth.samples.resize(size_t{kSide} * kSide);
    for (size_t i = 0; i < depth.samples.size(); ++i)
        depth.samples[i] = static_cast<uint16_t>(i % kSide * 255 / (kSide - 1));
    test::WriteFileBytes("ramp.png", test::EncodePng(depth));
    const std::vector<std::string> options = {"--seed=1", "--oversample=2", "ramp.png", "dots:4"};
    std::vector<std::string> png = options, bmp = options;
    png.insert(png.begin(), "--threads=2");
    png.push_back("out.png");
    bmp.push_back("out.bmp");
    EXPECT_EQ(OpensOf("ramp.png", png), 1);
    const test::ToolRun run = test::RunBuilt("molvex-hide", bmp);
    ASSERT_EQ(run.status, 0) << run.err;

    image::PictureReader fromPng("out.png"), fromBmp("out.bmp");
    ASSERT_EQ(fromPng.Info().kind, image::SampleKind::kIndexed);
    ASSERT_EQ(fromBmp.Info().height, kSide);
    std::vector<uint16_t> a(3 * kSide), b(3 * kSide);
    for (int y = 0; y < kSide; ++y) {
        fromPng.ReadRow(a.data());
        fromBmp.ReadRow(b.data());
        ASSERT_EQ(a, b) << "row " << y;
    }
}

}  // namespace
}  // namespace molvex
