// The pictures a user hands the tools, in every role (molvex-hide's depth image and
// pattern, molvex-decode's stereogram, molvex-animate's pattern and depth frames,
// molvex-pair's picture and depth map):
// JPEG and WebP files give what a PNG of the same pixels gives; what is no picture,
// a FIFO, and a PNG whose text chunk claims 2 GB are refused in one line, at once and
// in little memory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/picture_reader.h"
#include "tests/test_jpeg_webp.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

using test::RunBuilt;
using test::RunCommand;
using test::Samples8;
using test::ToolCommand;
using test::ToolRun;
using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 160;
constexpr int kHeight = 64;

// A dome, white nearest, as grey samples (or the same in all three channels).
Samples8 Dome(int channels) {
    Samples8 dome{kWidth, kHeight, channels, {}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int dx = x - kWidth / 2, dy = y - kHeight / 2;
            const int level = std::max(0, 250 - (dx * dx + 4 * dy * dy) / 8);
            for (int c = 0; c < channels; ++c) dome.samples.push_back(uint8_t(level));
        }
    }
    return dome;
}

// Stripes and steps in colour: a pattern with something for each coder to lose.
Samples8 Pattern() {
    Samples8 pattern{40, 32, 3, {}};
    for (int y = 0; y < pattern.height; ++y) {
        for (int x = 0; x < pattern.width; ++x) {
            pattern.samples.insert(pattern.samples.end(),
                                   {uint8_t(x * 6), uint8_t(255 - y * 7), uint8_t((x ^ y) * 8)});
        }
    }
    return pattern;
}

Samples8 ReadSamples(const std::string& path) {
    image::PictureReader reader(path);
    Samples8 picture{reader.Info().width, reader.Info().height, 3, {}};
    std::vector<uint16_t> row(3 * static_cast<size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        reader.ReadRow(row.data());
        for (uint16_t sample : row) picture.samples.push_back(uint8_t(sample / 257));
    }
    return picture;
}

// Writes name.jpg (quality 85) and name.webp (lossless), and beside each a PNG of the
// pixels libjpeg and libwebp give back: name-jpg.png and name-webp.png.
void WriteBoth(const test::TempFolder& folder, const std::string& name, const Samples8& picture) {
    const Bytes jpeg = test::EncodeJpeg(picture, 85);
    folder.Write(name + ".jpg", jpeg);
    folder.Write(name + "-jpg.png", test::EncodePng8(test::DecodeJpeg(jpeg)));
    Samples8 colour = picture;
    if (picture.channels == 1) {  // WebP holds colour only
        colour.channels = 3;
        colour.samples.clear();
        for (uint8_t level : picture.samples) colour.samples.insert(colour.samples.end(), 3, level);
    }
    folder.Write(name + ".webp", test::EncodeWebpLossless(colour));
    folder.Write(name + "-webp.png", test::EncodePng8(colour));
}

struct RoleCase {
    const char* what;
    std::string program;
    // The arguments, each input named by the function (a stem to a file name).
    std::function<std::vector<std::string>(const std::function<std::string(const char*)>&)>
        arguments;
    std::string output;
};

const std::vector<RoleCase>& RoleCases() {
    static const std::vector<RoleCase> cases = {
        {"molvex-hide's depth image", "molvex-hide",
         [](const auto& in) {
             return std::vector<std::string>{in("dome"), "pattern.png", "out.png"};
         },
         "out.png"},
        {"molvex-hide's depth image, classic method", "molvex-hide",
         [](const auto& in) {
             return std::vector<std::string>{"--method=classic", in("dome"), "pattern.png",
                                             "out.png"};
         },
         "out.png"},
        {"molvex-hide's pattern", "molvex-hide",
         [](const auto& in) {
             return std::vector<std::string>{"dome.png", in("pattern"), "out.png"};
         },
         "out.png"},
        {"molvex-decode's stereogram", "molvex-decode",
         [](const auto& in) {
             return std::vector<std::string>{in("stereogram"), "out.png"};
         },
         "out.png"},
        {"molvex-animate's pattern", "molvex-animate",
         [](const auto& in) {
             return std::vector<std::string>{in("pattern"), "dome.png", "dome.png", "out.gif"};
         },
         "out.gif"},
        {"molvex-animate's depth frames", "molvex-animate",
         [](const auto& in) {
             return std::vector<std::string>{"dots:8", in("dome"), in("stereogram"), "out.gif"};
         },
         "out.gif"},
        {"molvex-pair's picture", "molvex-pair",
         [](const auto& in) {
             return std::vector<std::string>{in("stereogram"), "dome.png", "out.png"};
         },
         "out.png"},
        {"molvex-pair's depth map", "molvex-pair",
         [](const auto& in) {
             return std::vector<std::string>{"made.png", in("dome"), "out.png"};
         },
         "out.png"},
    };
    return cases;
}

// Each format's file gives the output, status and messages that a PNG of the pixels
// its library decodes gives: the reader adds nothing and loses nothing.
TEST(PictureInputs, JpegAndWebpFilesWorkInEveryRoleAsTheirPixelsDo) {
    const test::TempFolder folder;
    folder.Write("dome.png", test::EncodePng8(Dome(1)));
    folder.Write("pattern.png", test::EncodePng8(Pattern()));
    ASSERT_EQ(RunBuilt("molvex-hide", {"dome.png", "pattern.png", "made.png"}).status, 0);
    WriteBoth(folder, "dome", Dome(1));
    WriteBoth(folder, "pattern", Pattern());
    WriteBoth(folder, "stereogram", ReadSamples("made.png"));

    for (const RoleCase& c : RoleCases()) {
        for (const std::string format : {"jpg", "webp"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + format);
            const ToolRun file = RunBuilt(c.program, c.arguments([&](const char* stem) {
                return std::string(stem) + "." + format;
            }));
            const Bytes fromFile = folder.Read(c.output);
            const ToolRun pixels = RunBuilt(c.program, c.arguments([&](const char* stem) {
                return std::string(stem) + "-" + format + ".png";
            }));
            EXPECT_EQ(file.status, 0) << file.err;
            EXPECT_EQ(file.err, pixels.err);
            EXPECT_EQ(file.out, pixels.out);
            EXPECT_FALSE(fromFile.empty());
            EXPECT_TRUE(fromFile == folder.Read(c.output));
        }
    }
}

const char* const kNotAPicture = ": not a picture (PNG, JPEG, WebP, Windows bitmap or netpbm)";

// Every input of every tool, named by its role's argument position.
struct InputRole {
    const char* what;
    std::string program;
    std::function<std::vector<std::string>(const std::string&)> arguments;
};

std::vector<InputRole> InputRoles() {
    using Args = std::vector<std::string>;
    return {
        {"hide depth", "molvex-hide",
         [](const std::string& in) {
             return Args{in, "pattern.png", "out.png"};
         }},
        {"hide depth, classic", "molvex-hide",
         [](const std::string& in) {
             return Args{"--method=classic", in, "pattern.png", "out.png"};
         }},
        {"hide pattern", "molvex-hide",
         [](const std::string& in) {
             return Args{"dome.png", in, "out.png"};
         }},
        {"decode stereogram", "molvex-decode",
         [](const std::string& in) {
             return Args{in, "out.png"};
         }},
        {"animate pattern", "molvex-animate",
         [](const std::string& in) {
             return Args{in, "dome.png", "out.gif"};
         }},
        {"animate depth frame", "molvex-animate",
         [](const std::string& in) {
             return Args{"dots:8", in, "out.gif"};
         }},
    };
}

void ExpectRefusedInEveryRole(const std::string& input, const std::string& message) {
    for (const InputRole& role : InputRoles()) {
        SCOPED_TRACE(std::string(role.what) + ": " + input);
        // A tool that waits on its input is ended, and fails the case.
        const ToolRun run =
            RunCommand("timeout 20 " + ToolCommand(role.program, role.arguments(input)));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, role.program + ": " + input + message + "\n");
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(std::filesystem::exists("out.png") || std::filesystem::exists("out.gif"));
    }
}

// The bytes of a literal, its zeros too, without the one that ends it.
template <size_t N>
std::string Literal(const char (&text)[N]) {
    return std::string(text, N - 1);
}

TEST(PictureInputs, WhatIsNoPictureIsRefusedInOneLineInEveryRole) {
    const test::TempFolder folder;
    folder.Write("dome.png", test::EncodePng8(Dome(1)));
    folder.Write("pattern.png", test::EncodePng8(Pattern()));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"picture.tif", Literal("II*\0\x08\0\0\0\x0e\0\0\x01\x03\0\x01\0\0\0")},
        {"big-endian.tiff", Literal("MM\0*\0\0\0\x08\0\x0e\x01\0\0\x03\0\0\0\x01")},
        {"script.png", "#!/bin/sh\necho not a picture\n"},
        {"six.bmp", "hello\n"},
        {"empty.png", ""},
        {"gif.png", Literal("GIF89a\x01\0\x01\0\0\0\0;")},
    };
    for (const auto& [name, bytes] : files) {
        folder.Write(name, bytes);
        ExpectRefusedInEveryRole(name, kNotAPicture);
    }
}

// A FIFO that nothing writes would make a blocking open wait for ever.
TEST(PictureInputs, AFifoIsRefusedAtOnceInEveryRole) {
    const test::TempFolder folder;
    folder.Write("dome.png", test::EncodePng8(Dome(1)));
    folder.Write("pattern.png", test::EncodePng8(Pattern()));
    ASSERT_EQ(::mkfifo("fifo.png", 0600), 0);
    ExpectRefusedInEveryRole("fifo.png",
                             ": cannot open: it is not a regular file (a FIFO, device or socket)");
}

// Each chunk libpng would read into memory, declared 0x7ffffff0 bytes long in a
// 44-byte file: the file is refused as cut short, having cost a few megabytes, not
// the 2 GB the chunk claims.
TEST(PictureInputs, PngChunksClaimingGigabytesCostLittleMemory) {
    const test::TempFolder folder;
    folder.Write("dome.png", test::EncodePng8(Dome(1)));
    folder.Write("pattern.png", test::EncodePng8(Pattern()));
    const Bytes header = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,    0,
                          13,   'I', 'H', 'D', 'R',  0,    0,    0,    64,   0,    0,
                          0,    64,  8,   0,   0,    0,    0,    0x8f, 0x02, 0x2e, 0x02};
    for (const char* chunk : {"tEXt", "zTXt", "iTXt", "sPLT"}) {
        Bytes file = header;
        file.insert(file.end(), {0x7f, 0xff, 0xff, 0xf0});
        file.insert(file.end(), chunk, chunk + 4);
        file.insert(file.end(), {'a', 'b', 'c'});
        ASSERT_EQ(file.size(), 44u);
        const std::string name = std::string(chunk) + ".png";
        folder.Write(name, file);
        for (const InputRole& role : InputRoles()) {
            SCOPED_TRACE(std::string(role.what) + ": " + name);
            const ToolRun run = RunCommand("/usr/bin/time -f 'peak %M KB' " +
                                           ToolCommand(role.program, role.arguments(name)));
            EXPECT_EQ(run.status, 1);
            const std::string refusal =
                role.program + ": " + name + ": not a readable PNG file: the file ends too early\n";
            ASSERT_TRUE(run.err.starts_with(refusal)) << run.err;
            // time's own lines follow: the exit status, then the peak.
            const size_t peakAt = run.err.rfind("peak ");
            ASSERT_NE(peakAt, std::string::npos) << run.err;
            const long peakKb = std::stol(run.err.substr(peakAt + 5));
            EXPECT_LT(peakKb, 200 * 1024);
        }
    }
}

}  // namespace
}  // namespace molvex
