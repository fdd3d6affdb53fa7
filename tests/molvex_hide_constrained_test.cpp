// molvex-hide's constrained method and its report, through the built binary: the
// options and their refusals, the method each kind of depth image gets, and the
// pictures and reports it makes, checked against hand-worked separations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "image/picture_reader.h"
#include "tests/test_bitmaps.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

using test::Entries;
using test::Joined;
using test::Slurp;
using test::ToolRun;

// Runs the tool in the current folder (the test's own).
ToolRun RunTool(const std::vector<std::string>& arguments) {
    return test::RunBuilt("molvex-hide", arguments);
}

// ---- fixtures ----

// A 16-bit grey depth map, depth(x, y) in 0..65535.
std::vector<uint8_t> Grey16Png(int width, int height,
                               const std::function<uint16_t(int x, int y)>& depth) {
    test::PngFixture png;
    png.width = width;
    png.height = height;
    png.bitDepth = 16;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) png.samples.push_back(depth(x, y));
    }
    return test::EncodePng(png);
}

std::vector<uint8_t> FlatGrey16(int width, int height, uint16_t depth) {
    return Grey16Png(width, height, [=](int, int) { return depth; });
}

// Index (x * 7 + y * 3) mod 256 over 256 distinct colours: 7 is prime to 256, so no
// two columns of a row fewer than 256 pixels apart share an index.
test::BitmapSpec PatternBitmap(int width, int height) {
    test::BitmapSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rows = test::MakeRows(width, height,
                               [](int x, int y) { return static_cast<uint8_t>(x * 7 + y * 3); });
    spec.palette = test::TestPalette(256);
    return spec;
}

// A picture as the toolkit's reader gives it: indices when it has a palette, and
// every pixel's 8-bit colour.
struct Picture {
    image::PictureInfo info;
    std::vector<std::vector<uint8_t>> indices;
    std::vector<std::vector<image::Rgb8>> colours;
};

Picture ReadPicture(const std::string& path) {
    image::PictureReader reader(path);
    Picture picture;
    picture.info = reader.Info();
    const auto width = static_cast<size_t>(picture.info.width);
    std::vector<uint16_t> rgb(3 * width);
    for (int32_t y = 0; y < picture.info.height; ++y) {
        std::vector<uint8_t> indices(width);
        reader.ReadRow(rgb.data(), indices.data());
        std::vector<image::Rgb8> colours(width);
        for (size_t x = 0; x < width; ++x) {
            colours[x] = {static_cast<uint8_t>(rgb[3 * x] / 257),
                          static_cast<uint8_t>(rgb[3 * x + 1] / 257),
                          static_cast<uint8_t>(rgb[3 * x + 2] / 257)};
        }
        picture.indices.push_back(indices);
        picture.colours.push_back(colours);
    }
    return picture;
}

// How many pixels, over all rows, differ from the pixel apart to their right.
int UnequalPairs(const Picture& picture, int apart) {
    int unequal = 0;
    for (const auto& row : picture.colours) {
        for (size_t x = 0; x + apart < row.size(); ++x) unequal += !(row[x] == row[x + apart]);
    }
    return unequal;
}

class MolvexHideConstrainedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteDriverFile(folder);
        folder.Write("pattern.bmp", test::EncodeBitmap(PatternBitmap(100, 40)));
    }
    // Runs the tool; expects it to succeed without a word unless asked for a report.
    ToolRun Make(const std::vector<std::string>& arguments) const {
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        if (std::ranges::find(arguments, "--report") == arguments.end()) {
            EXPECT_EQ(run.err, "");
        }
        return run;
    }
    test::TempFolder folder;
};

// ---- usage ----

// Each refusal is one line that names the option (or the pattern) and what it
// takes, and comes before any file is opened: none of the files here exist.
TEST_F(MolvexHideConstrainedTest, BadValuesAndClashingOptionsAreUsageErrors) {
    struct Case {
        std::vector<std::string> options;
        std::string pattern;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--depth=1.5"}, "p.bmp", "--depth wants a number from 0 to 1, not '1.5'"},
        {{"--depth=-0.1"}, "p.bmp", "--depth wants a number from 0 to 1, not '-0.1'"},
        {{"--depth=third"}, "p.bmp", "--depth wants a number from 0 to 1, not 'third'"},
        {{"--oversample=3"}, "p.bmp", "--oversample wants 1, 2, 4 or 8, not '3'"},
        {{"--oversample=16"}, "p.bmp", "--oversample wants 1, 2, 4 or 8, not '16'"},
        {{}, "dots:1", "the pattern dots:N wants N from 2 to 256, not 'dots:1'"},
        {{}, "dots:300", "the pattern dots:N wants N from 2 to 256, not 'dots:300'"},
        {{}, "dots:many", "the pattern dots:N wants N from 2 to 256, not 'dots:many'"},
        {{"--method=best"}, "p.bmp", "--method wants classic or constrained, not 'best'"},
        {{"--near=grey"}, "p.bmp", "--near wants white or black, not 'grey'"},
        {{"--threads=0"}, "p.bmp", "--threads wants a whole number from 1 to 1024, not '0'"},
        {{"--dpi=0"}, "p.bmp", "--dpi wants a number above 0 and up to 10000, not '0'"},
        {{"--dpi=300", "--eye-separation=63"},
         "p.bmp",
         "--eye-separation wants a length above 0 and up to 200mm, such as 63mm or 2.5in, "
         "not '63'"},
        {{"--eye-separation=63mm"},
         "p.bmp",
         "--eye-separation needs --dpi, the resolution the picture is seen at"},
        {{"--dpi=300", "--eye-separation=2.5in", "--repeat=90"},
         "p.bmp",
         "--repeat and --eye-separation both set the repeat width; give one"},
        {{"--method=classic", "--repeat=97.5"},
         "p.bmp",
         "--repeat=97.5 (a fraction of a pixel) is for the constrained method, not "
         "--method=classic"},
        {{"--repeat=97.5", "--z-scale=1"},
         "p.bmp",
         "--z-scale is for the classic method and --repeat=97.5 (a fraction of a pixel) for the "
         "constrained one; give the options of one method"},
        {{"--repeat=0.5", "--method=constrained"},
         "p.bmp",
         "--repeat wants a whole number, or with the constrained method a number from 1 to "
         "16384, not '0.5'"},
        {{"--repeat=0", "--oversample=4"},
         "p.bmp",
         "--repeat wants a whole number, or with the constrained method a number from 1 to "
         "16384, not '0'"},
        {{"--colours=16"}, "p.bmp", "--colours wants 256, not '16'"},
        {{"--method=classic", "--oversample=4"},
         "p.bmp",
         "--oversample is for the constrained method, not --method=classic"},
        {{"--method=classic"},
         "dots:2",
         "a dots:N pattern is for the constrained method, "
         "not --method=classic"},
        {{"--method=constrained", "--z-scale=2"},
         "p.bmp",
         "--z-scale is for the classic method, not --method=constrained"},
        {{"--no-caption", "--depth=0.5"},
         "p.bmp",
         "--no-caption is for the classic method and --depth for the constrained one; give "
         "the options of one method"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"depth.png", c.pattern, "out.png"});
        SCOPED_TRACE(Joined(arguments));
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "molvex-hide: " + c.message +
                               "\nTry 'molvex-hide --help' for more information.\n");
        EXPECT_FALSE(folder.Exists("out.png"));
    }
}

// ---- the method each depth image gets ----

// An 8-bit bitmap is an indexed depth image: by default the classic method, the
// very file --method=classic makes. A 16-bit grey PNG is continuous: the constrained
// method, whose far plane repeats at R = 100 (the pattern's width) and whose near
// plane, at mu = 1/3, at 2R(1 - 1/3)/(2 - 1/3) = 0.8 R = 80 px.
TEST_F(MolvexHideConstrainedTest, DefaultMethodFollowsTheDepthImagesKind) {
    test::BitmapSpec depth8;
    depth8.width = 160;
    depth8.height = 50;
    depth8.rows = test::MakeRows(160, 50, [](int x, int) { return static_cast<uint8_t>(x / 8); });
    folder.Write("depth8.bmp", test::EncodeBitmap(depth8));
    Make({"--seed=5", "depth8.bmp", "pattern.bmp", "default.bmp"});
    Make({"--seed=5", "--method=classic", "depth8.bmp", "pattern.bmp", "classic.bmp"});
    EXPECT_EQ(folder.Read("default.bmp"), folder.Read("classic.bmp"));
    Make({"--seed=5", "--method=constrained", "depth8.bmp", "pattern.bmp", "constrained.bmp"});
    EXPECT_NE(folder.Read("default.bmp"), folder.Read("constrained.bmp"));

    struct Case {
        uint16_t depth;
        int separation;
        std::vector<std::string> options;
    };
    // No option here names a method.
    // Black is the near end with --near=black.
    const std::vector<Case> cases = {
        {0, 100, {}}, {65535, 80, {}}, {0, 80, {"--near=black"}}, {65535, 100, {"--near=black"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.options) + std::to_string(c.depth));
        folder.Write("flat.png", FlatGrey16(300, 40, c.depth));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"flat.png", "pattern.bmp", "flat-out.png"});
        Make(arguments);
        const Picture picture = ReadPicture("flat-out.png");
        ASSERT_EQ(picture.info.width, 300);
        EXPECT_EQ(UnequalPairs(picture, c.separation), 0);
        // Not all alike either: the pattern's columns stay distinct.
        EXPECT_GT(UnequalPairs(picture, c.separation - 1), 300 * 40 / 2);
        EXPECT_GT(UnequalPairs(picture, c.separation + 1), 300 * 40 / 2);
    }
    // On the far plane every pixel is the pattern's own: row y, column x mod 100.
    folder.Write("flat.png", FlatGrey16(300, 40, 0));
    Make({"flat.png", "pattern.bmp", "far.png"});
    const Picture far = ReadPicture("far.png");
    const std::vector<PaletteEntry> palette = test::TestPalette(256);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 300; ++x) {
            const PaletteEntry& own = palette[static_cast<uint8_t>((x % 100) * 7 + y * 3)];
            ASSERT_EQ(far.colours[y][x], (image::Rgb8{own.red, own.green, own.blue})) << x;
        }
    }
}

// A 16-bit PGM holding a PNG's samples is the same depth map, by default too.
TEST_F(MolvexHideConstrainedTest, NetpbmDepthMapsGiveWhatTheSamePngGives) {
    const auto depth = [](int x, int y) { return static_cast<uint16_t>(x * 200 + y * 37); };
    folder.Write("ramp.png", Grey16Png(300, 40, depth));
    const std::string header = "P5\n300 40\n65535\n";
    std::vector<uint8_t> pgm(header.begin(), header.end());
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 300; ++x) {
            pgm.push_back(static_cast<uint8_t>(depth(x, y) >> 8));
            pgm.push_back(static_cast<uint8_t>(depth(x, y) & 0xFF));
        }
    }
    folder.Write("ramp.pgm", pgm);
    Make({"ramp.png", "pattern.bmp", "from-png.bmp"});
    Make({"ramp.pgm", "pattern.bmp", "from-pgm.bmp"});
    EXPECT_EQ(folder.Read("from-pgm.bmp"), folder.Read("from-png.bmp"));
    // Its luminance as shifts passes the repeat: a warning, and a picture all the same.
    EXPECT_EQ(RunTool({"--method=classic", "ramp.pgm", "pattern.bmp", "classic.bmp"}).status, 0);
    EXPECT_NE(folder.Read("from-pgm.bmp"), folder.Read("classic.bmp"));
}

// ---- outputs ----

// At N = 1 the output is 8-bit palette with the pattern's palette, PNG or bitmap; an
// oversampled one is 24-bit colour unless --colours=256 asks for a palette.
TEST_F(MolvexHideConstrainedTest, OutputLayoutFollowsOversamplingAndExtension) {
    folder.Write("ramp.png", Grey16Png(240, 30, [](int x, int) {
                     return static_cast<uint16_t>(x * 65535 / 239);
                 }));
    const std::vector<PaletteEntry> palette = test::TestPalette(256);
    struct Case {
        std::vector<std::string> options;
        std::string output;
        image::SampleKind kind;
        int paletteColours;  // 0: no palette
    };
    const std::vector<Case> cases = {
        {{"--oversample=1"}, "one.png", image::SampleKind::kIndexed, 256},
        {{"--oversample=1"}, "one.bmp", image::SampleKind::kIndexed, 256},
        {{"--oversample=4"}, "four.png", image::SampleKind::kColour, 0},
        {{"--oversample=4"}, "four.bmp", image::SampleKind::kColour, 0},
        {{"--oversample=4", "--colours=256"}, "reduced.png", image::SampleKind::kIndexed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"ramp.png", "pattern.bmp", c.output});
        Make(arguments);
        const Picture picture = ReadPicture(c.output);
        EXPECT_EQ(picture.info.kind, c.kind);
        EXPECT_EQ(picture.info.width, 240);
        EXPECT_EQ(picture.info.height, 30);
        if (c.kind == image::SampleKind::kColour) {
            EXPECT_EQ(picture.info.bitsPerSample, 8);
        }
        if (c.paletteColours == 256) {
            for (int i = 0; i < 256; ++i) {
                const image::Rgb8 entry = picture.info.palette.colours[i];
                EXPECT_EQ(entry, (image::Rgb8{palette[i].red, palette[i].green, palette[i].blue}))
                    << i;
            }
        }
    }
    EXPECT_EQ(Entries(folder.Path()),
              (std::vector<std::string>{"SVGA256.BGI", "four.bmp", "four.png", "one.bmp", "one.png",
                                        "pattern.bmp", "ramp.png", "reduced.png"}));
}

// A colour pattern of more colours than a palette holds, 100 x 40 pixels of 4000
// colours, keeps them all: on a far plane the picture is the pattern tiled, pixel
// (x, y) showing the pattern's (x mod 100, y mod 40) exactly, at every oversample
// (flat ground is drawn in whole pixels). Asked for a palette (--colours=256 or a
// palette choice), the pattern is reduced first and the picture is a palette one
// that still tiles at the pattern's width.
TEST_F(MolvexHideConstrainedTest, APatternOfMoreThan256ColoursKeepsThemAll) {
    const auto colourAt = [](int x, int y) {
        return image::Rgb8{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 6),
                           static_cast<uint8_t>((x + y) % 7 * 30)};
    };
    std::string ppm = "P6\n100 40\n255\n";
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            const image::Rgb8 c = colourAt(x, y);
            ppm += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
        }
    }
    folder.Write("photo.ppm", ppm);
    folder.Write("flat.png", FlatGrey16(300, 90, 0));
    struct Case {
        std::vector<std::string> options;
        image::SampleKind kind;
        int mostColours;  // of a palette picture
    };
    const std::vector<Case> cases = {
        {{}, image::SampleKind::kColour, 0},
        {{"--oversample=4"}, image::SampleKind::kColour, 0},
        {{"--colours=256"}, image::SampleKind::kIndexed, 256},
        {{"--oversample=4", "--colours=256"}, image::SampleKind::kIndexed, 256},
        {{"--palette=random:3", "--seed=2"}, image::SampleKind::kIndexed, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.options));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"flat.png", "photo.ppm", "out.png"});
        Make(arguments);
        const Picture picture = ReadPicture("out.png");
        ASSERT_EQ(picture.info.kind, c.kind);
        std::set<std::tuple<uint8_t, uint8_t, uint8_t>> shown;
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 300; ++x) {
                const image::Rgb8 colour = picture.colours[y][x];
                shown.insert({colour.r, colour.g, colour.b});
                if (c.kind == image::SampleKind::kColour) {
                    ASSERT_EQ(colour, colourAt(x % 100, y % 40)) << x << "," << y;
                } else if (x >= 100) {
                    ASSERT_EQ(colour, picture.colours[y][x - 100]) << x << "," << y;
                }
            }
        }
        if (c.kind == image::SampleKind::kColour) {
            EXPECT_EQ(shown.size(), 4000u);
        } else {
            EXPECT_LE(shown.size(), static_cast<size_t>(c.mostColours));
            EXPECT_GT(shown.size(), static_cast<size_t>(c.mostColours / 2));
        }
    }
}

// With --dpi, --eye-separation sets the far separation to half of it: 40 mm at 127
// dpi, or 2 inches at 100, is 100 px. A 50 x 40 pattern is scaled by nearest
// neighbour to 100 x 80, each pixel doubled both ways, so on the far plane pixel (x,
// y) shows the pattern's ((x mod 100) / 2, (y mod 80) / 2).
TEST_F(MolvexHideConstrainedTest, EyeSeparationSetsTheRepeatAndScalesThePattern) {
    folder.Write("small.bmp", test::EncodeBitmap(PatternBitmap(50, 40)));
    folder.Write("flat.png", FlatGrey16(300, 100, 0));
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--dpi=127", "--eye-separation=40mm"},
          std::vector<std::string>{"--dpi=100", "--eye-separation=2in"}}) {
        SCOPED_TRACE(Joined(options));
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--report", "flat.png", "small.bmp", "out.png"});
        const ToolRun run = Make(arguments);
        EXPECT_TRUE(run.err.starts_with("out.png: far separation 100.0 px")) << run.err;
        const Picture picture = ReadPicture("out.png");
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 300; ++x) {
                const int column = x % 100 / 2, row = y % 80 / 2;
                ASSERT_EQ(picture.indices[y][x], static_cast<uint8_t>(column * 7 + row * 3))
                    << x << "," << y;
            }
        }
    }
    // A pattern 2 wide and 4000 tall scaled to 1000 px would be 2 million rows; only
    // the picture's 10 are made, rows (2i + 1) x 4000 / 4 million of the pattern's,
    // that is, its first: rows 0 to 9 show pattern row 0.
    folder.Write("thin.bmp", test::EncodeBitmap(PatternBitmap(2, 4000)));
    folder.Write("wide.png", FlatGrey16(1200, 10, 0));
    Make({"--method=constrained", "--repeat=1000", "wide.png", "thin.bmp", "thin.png"});
    const Picture thin = ReadPicture("thin.png");
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 1200; ++x) {
            ASSERT_EQ(thin.indices[y][x], x % 1000 / 500 * 7) << x << "," << y;
        }
    }
    // A repeat of a fraction of a pixel, with the method named.
    const ToolRun run = Make(
        {"--method=constrained", "--repeat=97.5", "--report", "flat.png", "small.bmp", "r.png"});
    EXPECT_TRUE(run.err.starts_with("r.png: far separation 97.5 px, near 78.0 px")) << run.err;
}

// A flat 200 x 20 depth map at the far plane twice: flat.png takes the constrained
// method, flat8.bmp (8 bits) the classic one.
void WriteFlatDepths(const test::TempFolder& folder) {
    folder.Write("flat.png", FlatGrey16(200, 20, 0));
    test::BitmapSpec flat8;
    flat8.width = 200;
    flat8.height = 20;
    flat8.rows = test::MakeRows(200, 20, [](int, int) { return uint8_t{0}; });
    folder.Write("flat8.bmp", test::EncodeBitmap(flat8));
}

// --palette means for the constrained method what it means for the classic one: a
// seed's random palette is the one the menu's key 4 gives with that seed, and a
// colour map replaces the pattern's entries it lists, here the first 200 of 256.
TEST_F(MolvexHideConstrainedTest, PaletteChoiceGivesThePatternTheMenusColours) {
    std::string map;
    for (int i = 0; i < 200; ++i) {
        map += std::to_string(i) + " " + std::to_string(255 - i) + " " +
               std::to_string(i * 3 % 256) + "\r\n";
    }
    folder.Write("colours.map", map);
    WriteFlatDepths(folder);

    Make({"--palette=random:4", "--seed=7", "flat.png", "pattern.bmp", "random.bmp"});
    Make({"--palette=random:4", "--seed=7", "flat8.bmp", "pattern.bmp", "classic.bmp"});
    const Picture random = ReadPicture("random.bmp");
    EXPECT_EQ(random.info.palette, ReadPicture("classic.bmp").info.palette);
    EXPECT_NE(random.info.palette, ReadPicture("pattern.bmp").info.palette);

    Make({"--palette=map:colours.map", "flat.png", "pattern.bmp", "mapped.png"});
    const image::Palette mapped = ReadPicture("mapped.png").info.palette;
    const std::vector<PaletteEntry> own = test::TestPalette(256);
    for (int i = 0; i < 256; ++i) {
        const image::Rgb8 wanted =
            i < 200 ? image::Rgb8{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                  static_cast<uint8_t>(i * 3 % 256)}
                    : image::Rgb8{own[i].red, own[i].green, own[i].blue};
        EXPECT_EQ(mapped.colours[i], wanted) << i;
    }
}

// A colour map that cannot be used fails a constrained hide in the words it fails a
// classic one, and leaves nothing behind; a map that ends early is no failure.
TEST_F(MolvexHideConstrainedTest, ColourMapFailuresReadAsTheClassicMethodsDo) {
    folder.Write("BAD.MAP", "1 2 3\r\n12,5 6 7\r\n");
    folder.Write("SHORT.MAP", "1 2 3\r\n4 5");
    WriteFlatDepths(folder);
    const std::vector<std::string> before = Entries(folder.Path());
    struct Case {
        std::string map, message;
    };
    const Case cases[] = {
        {"BAD.MAP", "BAD.MAP: text that is not a number"},
        {"NO.MAP", "NO.MAP: cannot open: No such file or directory"},
    };
    for (const Case& c : cases) {
        for (const char* depth : {"flat.png", "flat8.bmp"}) {
            const std::vector<std::string> line = {"--palette=map:" + c.map, depth, "pattern.bmp",
                                                   "out.bmp"};
            SCOPED_TRACE(Joined(line));
            const ToolRun run = RunTool(line);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "molvex-hide: " + c.message + "\n");
            EXPECT_EQ(Entries(folder.Path()), before);
        }
    }
    // The third number of the second entry is missing: it is read as 0.
    Make({"--palette=map:SHORT.MAP", "flat.png", "pattern.bmp", "short.png"});
    const image::Palette shortMap = ReadPicture("short.png").info.palette;
    EXPECT_EQ(shortMap.colours[0], (image::Rgb8{1, 2, 3}));
    EXPECT_EQ(shortMap.colours[1], (image::Rgb8{4, 5, 0}));
    const std::vector<PaletteEntry> own = test::TestPalette(256);
    EXPECT_EQ(shortMap.colours[2], (image::Rgb8{own[2].red, own[2].green, own[2].blue}));
}

// Two colours of random dots are black and white, and nothing else; and no pattern
// file is read. Oversampled by 4 they stay a palette picture, of the averages of four
// black or white points: (0, 255, 510, 765 or 1020 + 2) / 4.
TEST_F(MolvexHideConstrainedTest, TwoColoursOfDotsAreBlackAndWhite) {
    folder.Write("ramp.png",
                 Grey16Png(200, 30, [](int x, int) { return static_cast<uint16_t>(x * 300); }));
    struct Case {
        std::string oversample;
        std::set<int> greys;
    };
    for (const Case& c : {Case{"1", {0, 255}}, Case{"4", {0, 64, 128, 191, 255}}}) {
        SCOPED_TRACE(c.oversample);
        Make({"--seed=3", "--oversample=" + c.oversample, "ramp.png", "dots:2", "dots.png"});
        const Picture picture = ReadPicture("dots.png");
        EXPECT_EQ(picture.info.kind, image::SampleKind::kIndexed);
        std::set<int> seen;
        for (const auto& row : picture.colours) {
            for (const image::Rgb8 colour : row) {
                ASSERT_TRUE(colour.r == colour.g && colour.g == colour.b);
                seen.insert(colour.r);
            }
        }
        EXPECT_EQ(seen, c.greys);
    }
}

// Rows are shared out among threads as they come; the picture does not change.
TEST_F(MolvexHideConstrainedTest, EveryThreadCountGivesTheSameBytes) {
    folder.Write("sphere.png", Grey16Png(320, 97, [](int x, int y) {
                     const double dx = (x - 160) / 60.0, dy = (y - 48) / 40.0;
                     const double r2 = dx * dx + dy * dy;
                     return static_cast<uint16_t>(r2 < 1 ? 65535 * std::sqrt(1 - r2) : 0);
                 }));
    for (const std::string oversample : {"1", "4"}) {
        SCOPED_TRACE(oversample);
        Make({"--threads=1", "--oversample=" + oversample, "sphere.png", "pattern.bmp", "a.bmp"});
        Make({"--threads=7", "--oversample=" + oversample, "sphere.png", "pattern.bmp", "b.bmp"});
        EXPECT_EQ(folder.Read("a.bmp"), folder.Read("b.bmp"));
    }
}

// ---- failures ----

// One line naming the file, status 1; neither the output nor a temporary file is
// left in the folder.
TEST_F(MolvexHideConstrainedTest, UnreadableOrOversizedDepthMapsWriteNothing) {
    std::vector<uint8_t> truncated = FlatGrey16(200, 200, 30000);
    truncated.resize(truncated.size() / 2);
    folder.Write("truncated.png", truncated);
    folder.Write("wide.png", FlatGrey16(16385, 1, 0));
    folder.Write("tall.png", FlatGrey16(1, 16385, 0));
    folder.Write("garbage.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
    folder.Write("narrow.png", FlatGrey16(60, 10, 0));
    folder.Write("good.png", FlatGrey16(200, 10, 0));
    const std::vector<std::string> fixtures = Entries(folder.Path());
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
        std::string says;  // a part of the message, when it matters which refusal it is
    };
    const std::vector<Case> cases = {
        {{"truncated.png", "pattern.bmp", "out.png"}, "truncated.png: ", ""},
        {{"wide.png", "pattern.bmp", "out.png"}, "wide.png: ", "16384 x 16384"},
        {{"tall.png", "pattern.bmp", "out.bmp"}, "tall.png: ", "16384 x 16384"},
        {{"--method=constrained", "garbage.png", "pattern.bmp", "out.png"}, "garbage.png: ", ""},
        {{"--method=constrained", "missing.png", "pattern.bmp", "out.png"}, "missing.png: ", ""},
        {{"truncated.png", "missing.bmp", "out.png"}, "missing.bmp: ", ""},
        {{"narrow.png", "pattern.bmp", "out.png"}, "narrow.png: ", "narrower than the repeat"},
        {{"good.png", "pattern.bmp", "nofolder/out.png"}, "nofolder/out.png: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.starts_with("molvex-hide: " + c.named)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(Entries(folder.Path()), fixtures);
    }
}

// ---- batches ----

// A folder of depth images of both kinds: each output is the file a run on its own
// makes, by the method its kind gives.
TEST_F(MolvexHideConstrainedTest, OutDirUsesEachDepthImagesMethod) {
    test::BitmapSpec depth8;
    depth8.width = 120;
    depth8.height = 40;
    depth8.rows = test::MakeRows(120, 40, [](int x, int) { return static_cast<uint8_t>(x / 6); });
    folder.Write("a.bmp", test::EncodeBitmap(depth8));
    folder.Write("b.png",
                 Grey16Png(150, 40, [](int x, int) { return static_cast<uint16_t>(x * 400); }));
    // Each output is named with the extension of what it holds: PNG unless asked.
    Make({"--seed=9", "--out-dir", "out", "pattern.bmp", "a.bmp", "b.png"});
    Make({"--seed=9", "--out-dir", "bmps", "--format=bmp", "pattern.bmp", "a.bmp", "b.png"});
    Make({"--seed=9", "a.bmp", "pattern.bmp", "a1.png"});
    Make({"--seed=9", "b.png", "pattern.bmp", "b1.png"});
    Make({"--seed=9", "a.bmp", "pattern.bmp", "a1.bmp"});
    Make({"--seed=9", "b.png", "pattern.bmp", "b1.bmp"});
    EXPECT_EQ(Entries("out"), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(Entries("bmps"), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(folder.Read("out/a.png"), folder.Read("a1.png"));
    EXPECT_EQ(folder.Read("out/b.png"), folder.Read("b1.png"));
    EXPECT_EQ(folder.Read("bmps/a.bmp"), folder.Read("a1.bmp"));
    EXPECT_EQ(folder.Read("bmps/b.bmp"), folder.Read("b1.bmp"));
    EXPECT_EQ(Slurp("bmps/b.bmp").substr(0, 2), "BM");
    EXPECT_EQ(ReadPicture("out/b.png").info.kind, image::SampleKind::kIndexed);
}

// ---- the report ----

// The report's lines, in the order printed; a warning's line ends in its reason.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::ranges::any_of(
        lines, [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// With R = 100 and mu = 1/3: far 100 px, near 2R(2/3)/(5/3) = 80 px; at 254 dpi, 100
// px is 10 mm. Depth levels: (100 - 80) x N + 1. A flat map hides nothing from
// either eye, and its picture repeats at exactly 100 px, which the decoder finds at
// every pixel.
TEST_F(MolvexHideConstrainedTest, ReportGivesSeparationsLevelsAndShares) {
    folder.Write("flat.png", FlatGrey16(300, 40, 0));
    const ToolRun one = Make({"--report", "--oversample=1", "flat.png", "pattern.bmp", "a.png"});
    EXPECT_EQ(Lines(one.err),
              (std::vector<std::string>{
                  "a.png: far separation 100.0 px, near 80.0 px", "a.png: 21 depth levels",
                  "a.png: 0.0% of pixels hidden from one eye",
                  "a.png: 100.0% of pixels decode within 1 px of their separation",
                  "a.png: warning: the depth spans only 0.0 px of separation, under 3 px: too "
                  "flat to see"}));
    const ToolRun four =
        Make({"--report", "--oversample=4", "--dpi=254", "flat.png", "pattern.bmp", "b.bmp"});
    const std::vector<std::string> lines = Lines(four.err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "b.bmp: far separation 100.0 px (10.0 mm), near 80.0 px (8.0 mm)");
    EXPECT_EQ(lines[1], "b.bmp: 81 depth levels");
    // Without --report, not a word.
    EXPECT_EQ(Make({"flat.png", "pattern.bmp", "c.png"}).err, "");
}

// The classic method draws depth d at R - d x z-scale: a step from index 0 to 10
// with R = 100 spans 100 to 90 px, 11 levels; it links every pixel, seen or not.
TEST_F(MolvexHideConstrainedTest, ReportOnAClassicPicture) {
    test::BitmapSpec step;
    step.width = 300;
    step.height = 40;
    step.rows =
        test::MakeRows(300, 40, [](int x, int) { return static_cast<uint8_t>(x < 150 ? 0 : 10); });
    folder.Write("step.bmp", test::EncodeBitmap(step));
    const ToolRun run = Make({"--report", "--no-caption", "step.bmp", "pattern.bmp", "out.bmp"});
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "out.bmp: far separation 100.0 px, near 90.0 px");
    EXPECT_EQ(lines[1], "out.bmp: 11 depth levels");
    EXPECT_EQ(lines[2],
              "out.bmp: hidden from one eye: not tracked by the classic method, which links "
              "every pixel");
    EXPECT_TRUE(lines[3].ends_with(" of pixels decode within 1 px of their separation"))
        << lines[3];
}

// Each warning appears exactly when its condition holds, on a 300-pixel map with R =
// 100. Far 100 px is 63.5 mm at 40 dpi, 61.95 mm at 41. The span of a ramp from z = 0
// to 1 is R mu / (2 - mu): 20 px at 1/3, 5.3 px at 0.1, 2.6 px at 0.05. A step from
// 0 to 1 jumps by the span: 20 px at 1/3, under R/4 = 25; 42.9 px at 0.6.
TEST_F(MolvexHideConstrainedTest, ReportWarnsExactlyWhenItsConditionHolds) {
    folder.Write("ramp.png", Grey16Png(300, 30, [](int x, int) {
                     return static_cast<uint16_t>(std::lround(x * 65535.0 / 299));
                 }));
    folder.Write("step.png", Grey16Png(300, 30, [](int x, int) {
                     return static_cast<uint16_t>(x < 150 ? 0 : 65535);
                 }));
    constexpr const char* kFuse = "nobody can fuse it";
    constexpr const char* kFlat = "too flat to see";
    constexpr const char* kJump = "break up into double images";
    struct Case {
        std::vector<std::string> options;
        std::string depth;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {{}, "ramp.png", {}},
        {{"--dpi=40"}, "ramp.png", {kFuse}},
        {{"--dpi=41"}, "ramp.png", {}},
        {{"--depth=0.05"}, "ramp.png", {kFlat}},
        {{"--depth=0.1"}, "ramp.png", {}},
        {{}, "step.png", {}},
        {{"--depth=0.6"}, "step.png", {kJump}},
        {{"--depth=0.6"}, "ramp.png", {}},
        {{"--depth=0.05", "--dpi=30"}, "ramp.png", {kFuse, kFlat}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--report", c.depth, "pattern.bmp", "out.png"});
        SCOPED_TRACE(Joined(arguments));
        const std::vector<std::string> lines = Lines(Make(arguments).err);
        EXPECT_EQ(std::ranges::count_if(lines,
                                        [](const std::string& line) {
                                            return line.find("warning: ") != std::string::npos;
                                        }),
                  static_cast<long>(c.warnings.size()));
        for (const std::string& warning : c.warnings) EXPECT_TRUE(Has(lines, warning)) << warning;
    }
}

}  // namespace
}  // namespace molvex
