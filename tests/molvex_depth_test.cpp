// molvex-depth as a user runs it: text in relief and models through the z-buffer,
// read back from the 16-bit PNG files it writes, and what it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/depth_test_support.h"
#include "tests/test_models.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

using test::RunBuilt;
using test::ToolRun;

ToolRun Depth(const std::vector<std::string>& arguments) {
    return RunBuilt("molvex-depth", arguments);
}

image::Image<float> DrawnDepth(const std::vector<std::string>& arguments) {
    const ToolRun run = Depth(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return test::ReadDepthPng(arguments.back());
}

// ---- text ----

// A capital I of DejaVu Sans Bold is a plain rectangle. In 400 x 200 the margin is
// 0.05 x 200 = 10 px, so the letter's ink fills rows 10 to 190: 180 px tall, as wide
// as its aspect makes it, centred on column 200.
struct CapitalI {
    double width = 0, left = 0, right = 0;
    explicit CapitalI() {
        const depth::Box box = test::GlyphBox(test::kDejaVuSansBold, U'I');
        width = 180 * box.Width() / box.Height();
        left = 200 - width / 2;
        right = 200 + width / 2;
    }
};

TEST(TextDepth, LettersCoverTheirInkAndStandFlatAtOne) {
    const test::TempFolder folder;
    const CapitalI letter;
    const image::Image<float> depth =
        DrawnDepth({"--size=400x200", "--bevel=0", std::string("--font=") + test::kDejaVuSansBold,
                    "text:I", "i.png"});
    ASSERT_EQ(depth.Width(), 400);
    ASSERT_EQ(depth.Height(), 200);
    double area = 0;
    for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            area += depth.At(x, y);
            const bool inside = x + 1 > letter.left && x < letter.right && y + 1 > 10 && y < 190;
            if (!inside) {
                EXPECT_EQ(depth.At(x, y), 0.0f) << x << "," << y;
            }
            if (x > letter.left + 1 && x + 1 < letter.right - 1 && y > 11 && y < 188) {
                EXPECT_EQ(depth.At(x, y), 1.0f) << x << "," << y;
            }
        }
    }
    EXPECT_NEAR(area, 180 * letter.width, 0.002 * 180 * letter.width);
}

// Across the middle row the relief climbs a quarter circle of radius 6 px from each
// side's outline: a pixel whose centre lies s px inside stands at
// sqrt(1 - (1 - (s + 0.5) / 6)^2), and at 1 from s + 0.5 = 6 on.
TEST(TextDepth, BevelIsAQuarterCircleOfItsWidth) {
    const test::TempFolder folder;
    const CapitalI letter;
    constexpr double kBevel = 6;
    const image::Image<float> depth =
        DrawnDepth({"--size=400x200", "--bevel=6", std::string("--font=") + test::kDejaVuSansBold,
                    "text:I", "i.png"});
    int ramp = 0;
    for (int32_t x = 0; x < 400; ++x) {
        const double in = std::min(x + 0.5 - letter.left, letter.right - x - 0.5) + 0.5;
        const float got = depth.At(x, 100);
        if (in <= 0) {
            EXPECT_EQ(got, 0.0f) << x;
        } else if (in >= kBevel + 0.01) {
            EXPECT_EQ(got, 1.0f) << x;
        } else if (in > 0.5) {
            const double t = in / kBevel;
            EXPECT_NEAR(got, std::sqrt(1 - (1 - t) * (1 - t)), 0.02) << x;
        }
        if (got > 0 && got < 1) ++ramp;
    }
    EXPECT_GE(ramp, 2 * 6);
    EXPECT_LE(ramp, 2 * 7);
}

TEST(TextDepth, LinesAreStackedAndEachCentred) {
    const test::TempFolder folder;
    const image::Image<float> depth =
        DrawnDepth({"--size=400x400", "--bevel=0", std::string("--font=") + test::kDejaVuSansBold,
                    "text:I\\nIII", "lines.png"});
    // Column 200 crosses the single I and the middle I of III; the short line's ink is
    // centred over the long one's.
    const auto inkedColumns = [&](int32_t y) {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < 400; ++x) {
            if (depth.At(x, y) > 0.5f) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return std::pair{first, last};
    };
    int32_t top = -1, bottom = -1;
    for (int32_t y = 0; y < 400; ++y) {
        if (depth.At(200, y) > 0.5f) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    ASSERT_GE(top, 0);
    const auto [oneFirst, oneLast] = inkedColumns(top + 2);
    const auto [threeFirst, threeLast] = inkedColumns(bottom - 2);
    EXPECT_NEAR((oneFirst + oneLast) / 2.0, 199.5, 1);
    EXPECT_NEAR((threeFirst + threeLast) / 2.0, 199.5, 1);
    EXPECT_GT(threeLast - threeFirst, 3 * (oneLast - oneFirst));
}

// A font is found by its fontconfig name as by its file, and the default is DejaVu
// Sans Bold.
TEST(TextDepth, FontsAreFoundByName) {
    const test::TempFolder folder;
    const auto draw = [](const std::string& font, const std::string& output) {
        std::vector<std::string> arguments = {"--size=200x100", "text:Ag", output};
        if (!font.empty()) arguments.insert(arguments.begin(), "--font=" + font);
        DrawnDepth(arguments);
        return test::Slurp(output);
    };
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/";
    const std::string byDefault = draw("", "default.png");
    EXPECT_EQ(byDefault, draw(dejaVu + "DejaVuSans-Bold.ttf", "bold-file.png"));
    const std::string serif = draw("DejaVu Serif", "serif-name.png");
    EXPECT_EQ(serif, draw(dejaVu + "DejaVuSerif.ttf", "serif-file.png"));
    EXPECT_NE(serif, byDefault);
}

// ---- models ----

// An icosphere fitted into 400 x 400: the margin is 20 px, so its outline is a circle
// of radius 180 px times 1 / (its widest corner) about the centre. Seen
// orthographically, the surface at distance d from the centre stands sqrt(R^2 - d^2)
// towards the eye, so 1 - depth, linear in that height, grows as R - sqrt(R^2 - d^2).
TEST(ModelDepth, SphereFallsFromItsCentreAsASphereDoes) {
    const test::TempFolder folder;
    const depth::Mesh sphere = test::Icosphere(4);
    float widest = 0;
    for (const depth::Point3& p : sphere.corners) widest = std::max(widest, p.x);
    folder.Write("ball.obj", test::ObjText(sphere));
    const image::Image<float> depth = DrawnDepth({"--size=400x400", "ball.obj", "ball.png"});
    const double radius = 180.0;  // the widest corner, at scale 180 / widest
    const double sphereRadius = radius / widest;

    EXPECT_NEAR(depth.At(200, 200), 1.0f, 1e-3);
    EXPECT_EQ(depth.At(5, 5), 0.0f);
    const auto fall = [&](double d) {
        return sphereRadius - std::sqrt(sphereRadius * sphereRadius - d * d);
    };
    const double reference = 1 - depth.At(200 + 120, 200);
    for (const int d : {40, 80, 100, 140, 160, 170}) {
        const double got = 1 - depth.At(200 + d, 200);
        const double expected = reference * fall(d + 0.5) / fall(120.5);
        EXPECT_NEAR(got, expected, 0.02 * expected + 0.002) << "d = " << d;
    }
    float lowest = 1;
    for (int32_t y = 0; y < 400; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            const double d = std::hypot(x + 0.5 - 200, y + 0.5 - 200);
            const float z = depth.At(x, y);
            if (d < radius - 1.5) {
                EXPECT_GT(z, 0.0f) << x << "," << y;
            }
            if (d > radius + 0.5) {
                EXPECT_EQ(z, 0.0f) << x << "," << y;
            }
            if (z > 0) lowest = std::min(lowest, z);
        }
    }
    EXPECT_NEAR(lowest, 0.2f, 1e-3) << "the farthest point seen stands above the background";
}

// A cube from -1 to 1 seen face on in 400 x 300 (margin 15 px) is a flat square of
// 270 px, columns 65 to 334 and rows 15 to 284; text and binary STL and OBJ alike.
TEST(ModelDepth, CubeFaceOnIsAFlatSquare) {
    const test::TempFolder folder;
    const depth::Mesh cube = test::Cube();
    folder.Write("cube.stl", test::BinaryStl(cube));
    std::string text = "solid cube\n";
    for (size_t i = 0; i < cube.corners.size(); i += 3) {
        text += "facet normal 0 0 0\nouter loop\n";
        for (size_t c = 0; c < 3; ++c) {
            const depth::Point3& p = cube.corners[i + c];
            text += "vertex " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                    std::to_string(p.z) + "\n";
        }
        text += "endloop\nendfacet\n";
    }
    folder.Write("cube-text.stl", text + "endsolid cube\n");
    // And as an OBJ of six quadrilaterals, cut into triangles on loading.
    folder.Write("cube-quads.obj",
                 std::string("v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                             "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                             "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"));
    for (const char* model : {"cube.stl", "cube-text.stl", "cube-quads.obj"}) {
        const image::Image<float> depth = DrawnDepth({"--size=400x300", model, "cube.png"});
        int wrong = 0;
        for (int32_t y = 0; y < 300; ++y) {
            for (int32_t x = 0; x < 400; ++x) {
                const bool face = x >= 65 && x <= 334 && y >= 15 && y <= 284;
                wrong += depth.At(x, y) != (face ? 1.0f : 0.0f);
            }
        }
        EXPECT_EQ(wrong, 0) << model;
    }
}

// Turned a quarter round to its right, the cube shows its +x face; seen from above,
// its top. Either way a flat square again, and a view in perspective keeps the front
// face flat and nearest.
TEST(ModelDepth, ViewsTurnTheCamera) {
    const test::TempFolder folder;
    depth::Mesh wedge = test::Cube();
    // Only the +x and +y faces, so that a view of any other face would show nothing.
    depth::Mesh kept;
    for (size_t i = 0; i < wedge.corners.size(); i += 3) {
        const depth::Point3& a = wedge.corners[i];
        const depth::Point3& b = wedge.corners[i + 1];
        const depth::Point3& c = wedge.corners[i + 2];
        if ((a.x == 1 && b.x == 1 && c.x == 1) || (a.y == 1 && b.y == 1 && c.y == 1)) {
            kept.corners.insert(kept.corners.end(), {a, b, c});
        }
    }
    folder.Write("faces.stl", test::BinaryStl(kept));
    for (const char* view : {"--view=90,0", "--view=0,90"}) {
        const image::Image<float> depth =
            DrawnDepth({"--size=300x300", view, "faces.stl", "f.png"});
        EXPECT_EQ(depth.At(150, 150), 1.0f) << view;
        EXPECT_EQ(depth.At(20, 150), 1.0f) << view;
        EXPECT_EQ(depth.At(10, 150), 0.0f) << view;
    }
    const image::Image<float> front =
        DrawnDepth({"--size=300x300", "--view=90,0", "--perspective=40", "faces.stl", "p.png"});
    EXPECT_EQ(front.At(150, 150), 1.0f);
    EXPECT_EQ(front.At(5, 5), 0.0f);
}

// A square in the plane z = x, from -1 to 1, two triangles. Orthographically its
// depth runs straight from the far edge (0.2 at the first column's centre) to the
// near one (1 at the last). In perspective, with a camera of 90 degrees at D = sqrt 3
// / sin 45 degrees (the square's corners lie sqrt 3 from its centre), the point seen
// at image coordinate u = x / (D - x) lies at x = D u / (1 + u): depth follows x,
// not the column.
TEST(ModelDepth, TiltedPlaneIsInterpolatedAsSeen) {
    const test::TempFolder folder;
    depth::Mesh square;
    const depth::Point3 a{-1, -1, -1}, b{1, -1, 1}, c{1, 1, 1}, d{-1, 1, -1};
    square.corners = {a, b, c, a, c, d};
    folder.Write("tilted.stl", test::BinaryStl(square));

    const image::Image<float> flat = DrawnDepth({"--size=400x400", "tilted.stl", "o.png"});
    // 360 px square from column 20 to 379.
    for (const int column : {20, 100, 200, 300, 379}) {
        EXPECT_NEAR(flat.At(column, 200), 0.2 + 0.8 * (column - 20) / 359.0, 1e-5) << column;
    }

    const image::Image<float> seen =
        DrawnDepth({"--size=400x400", "--perspective=90", "tilted.stl", "p.png"});
    const double distance = std::sqrt(3.0) / std::sin(M_PI / 4);
    const double left = -1 / (distance + 1), right = 1 / (distance - 1);
    const double scale = 360 / (2 / (distance - 1));  // the height, 2 / (D - 1), fills the room
    const double originX = 200 - scale * (left + right) / 2;
    const auto xSeenAt = [&](double column) {
        const double u = (column + 0.5 - originX) / scale;
        return distance * u / (1 + u);
    };
    const int first = static_cast<int>(std::ceil(originX + scale * left - 0.5));
    const int last = static_cast<int>(std::floor(originX + scale * right - 0.5));
    EXPECT_EQ(seen.At(first - 1, 200), 0.0f);
    EXPECT_EQ(seen.At(last + 1, 200), 0.0f);
    const double x0 = xSeenAt(first), x1 = xSeenAt(last);
    for (int column = first; column <= last; column += 23) {
        EXPECT_NEAR(seen.At(column, 200), 0.2 + 0.8 * (xSeenAt(column) - x0) / (x1 - x0), 1e-4)
            << column;
    }
}

// ---- refusals ----

struct Refusal {
    std::vector<std::string> arguments;
    int status;
    std::string message;  // the first line on stderr
};

TEST(MolvexDepth, RefusesWithOneLine) {
    const test::TempFolder folder;
    folder.Write("points.obj", std::string("v 0 0 0\nv 1 0 0\np 1\np 2\n"));
    folder.Write("junk.ply", std::string("\x01\x02 not a model at all\n"));
    const std::string font = std::string("--font=") + test::kDejaVuSansBold;
    const Refusal cases[] = {
        {{"text:", "o.png"}, 1, "molvex-depth: text: the text is empty; give it as text:WORDS"},
        {{font, "text:   ", "o.png"}, 1, "molvex-depth: text:   : no letters to draw"},
        {{"--font=No Such Face", "text:HI", "o.png"},
         1,
         "molvex-depth: font 'No Such Face' is not installed"},
        {{"points.obj", "o.png"}, 1, "molvex-depth: points.obj: the model has no triangles"},
        {{"missing.stl", "o.png"},
         1,
         "molvex-depth: missing.stl: cannot open: No such file or directory"},
        {{"text:HI"}, 2, "molvex-depth: missing operand: SOURCE OUTPUT.png wanted"},
        {{"text:HI", "o.bmp"},
         2,
         "molvex-depth: the output is a 16-bit PNG file; name it .png, not 'o.bmp'"},
        {{"--size=0x10", "text:HI", "o.png"},
         2,
         "molvex-depth: --size wants WxH, each 1 to 16384, such as 1920x1080, not '0x10'"},
        {{"--view=10", "ball.obj", "o.png"},
         2,
         "molvex-depth: --view wants YAW,PITCH in degrees, such as 30,-15, not '10'"},
        {{"--perspective=180", "ball.obj", "o.png"},
         2,
         "molvex-depth: --perspective wants a field of view from 1 to 179 degrees, not '180'"},
        {{"--bevel=-1", "text:HI", "o.png"},
         2,
         "molvex-depth: --bevel wants a number of pixels from 0 to 10000, not '-1'"},
    };
    for (const Refusal& c : cases) {
        const ToolRun run = Depth(c.arguments);
        EXPECT_EQ(run.status, c.status) << test::Joined(c.arguments);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message) << test::Joined(c.arguments);
        if (c.status == 1) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        }
        EXPECT_FALSE(folder.Exists("o.png"));
    }
    const ToolRun unreadable = Depth({"junk.ply", "o.png"});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_TRUE(unreadable.err.starts_with("molvex-depth: junk.ply: cannot read the model"))
        << unreadable.err;
}

// The address space a refusal must keep within. A sanitizer build maps terabytes of
// shadow memory at start, so there the bound is left to the sanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kAddressLimit = "";
#else
constexpr const char* kAddressLimit = "ulimit -v 2000000 && ";
#endif

// Files whose counts promise far more than they hold: each is refused with one line,
// quickly (in well under the 20 s allowed), within 2 GB of address space.
TEST(MolvexDepth, HostileModelsAreRefusedWithinBounds) {
    const test::TempFolder folder;
    std::vector<uint8_t> truncated(80, 0);
    for (const uint8_t b : {0x00, 0xCA, 0x9A, 0x3B}) truncated.push_back(b);  // 10^9 triangles
    truncated.resize(84 + 3 * 50, 0);
    folder.Write("truncated.stl", truncated);
    std::vector<uint8_t> cut = test::BinaryStl(test::Cube());
    cut.resize(cut.size() - 30);
    folder.Write("cut.stl", cut);
    folder.Write("huge.ply", std::string("ply\nformat ascii 1.0\nelement vertex 4000000000\n"
                                         "property float x\nproperty float y\nproperty float z\n"
                                         "element face 4000000000\nproperty list uchar int "
                                         "vertex_indices\nend_header\n0 0 0\n1 0 0\n"));
    folder.Write("huge-binary.ply",
                 std::string("ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\n"
                             "property float x\nproperty float y\nproperty float z\nend_header\n") +
                     std::string(36, '\0'));
    folder.Write("huge.off", std::string("OFF\n2000000000 2000000000 0\n0 0 0\n1 0 0\n0 1 0\n"
                                         "3 0 1 2\n"));
    folder.Write("overflowing.ply",
                 std::string("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                             "property float y\nproperty float z\nelement face "
                             "44444444444444444444444\nproperty list uchar int vertex_indices\n"
                             "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"));
    // A face index of 72 digits, which assimp's reader wraps round into billions.
    folder.Write("wrapping.ply",
                 std::string("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                             "property float y\nproperty float z\nelement face 1\nproperty list "
                             "uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 ") +
                     std::string(72, '6') + "\n");
    folder.Write("kin.off", std::string("COFF6\n2000000000 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"));
    folder.Write("far.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999\n"));
    folder.Write("empty.stl", std::string());
    // Headers that never end (no end_header, or one that does not start its line)
    // once held assimp's PLY reader for ever.
    folder.Write("endless.ply", std::string("ply\nformat ascii 1.ement vertex 4\nproperty float x\n"
                                            "element face 4\nend_h3 0 1 0 1 3\n3 0 2 3\n"));
    folder.Write("unended.ply", std::string("ply\nformat ascii 1.0\nelement face 4\nend_header"));
    // assimp's reader takes the magic word in any case; this one crashed it.
    folder.Write("mixed-case.ply", std::string("plY\nformat ascii 1.0\nelement face 4\n"));
    folder.Write("endless-too.ply",
                 std::string("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                             "property float y\nproperty float z\nelement face 1\n"
                             "property list uchar int vertex_indices\vend_header\n0 0 0\n1 0 0\n"
                             "0 1 0\n3 0 1 2\n"));
    for (const char* model :
         {"truncated.stl", "cut.stl", "huge.ply", "huge-binary.ply", "huge.off", "far.obj",
          "empty.stl", "endless.ply", "endless-too.ply", "unended.ply", "mixed-case.ply",
          "overflowing.ply", "wrapping.ply", "kin.off"}) {
        const ToolRun run = test::RunCommand(std::string(kAddressLimit) + "timeout 20 " +
                                             test::ToolCommand("molvex-depth", {model, "o.png"}));
        EXPECT_EQ(run.status, 1) << model << ": " << run.err;
        EXPECT_TRUE(run.err.starts_with(std::string("molvex-depth: ") + model + ": ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
}  // namespace molvex
