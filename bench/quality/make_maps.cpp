// Writes the quality benchmark's inputs into a folder: 16-bit depth maps (PGM,
// white nearest) of the kinds of surface that make stereograms hard, and a
// picture-like 128x128 colour pattern (PPM). Written for the benchmark alone: it
// uses nothing of MOLVEX, so the maps are the same whoever is measured.
//
// Usage: quality-maps DIR   (prints the maps' names, one a line)

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kPi = 3.14159265358979323846;

using Map = std::vector<double>;  // kWidth x kHeight depths, 0 far .. 1 near

Map Blank(double z = 0) {
    return Map(static_cast<size_t>(kWidth) * kHeight, z);
}
double& At(Map& m, int x, int y) {
    return m[static_cast<size_t>(y) * kWidth + x];
}

// f is given pixel coordinates, not fractions of the picture, which is why the surfaces below are
// written with centres such as (400, 300).
Map FromFunction(const std::function<double(double, double)>& f) {
    Map m = Blank();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) At(m, x, y) = f(x, y);
    return m;
}

void WritePgm(const std::string& path, const Map& m) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fprintf(f, "P5\n%d %d\n65535\n", kWidth, kHeight);
    for (double z : m) {
        // The clamp keeps a depth outside 0..1 from wrapping round in 16 bits. A depth of 0.5
        // becomes 32767.5, is rounded to 32768 and is written as the bytes 0x80, 0x00: netpbm puts
        // the high byte first when maxval is above 255.
        const auto v = static_cast<uint16_t>(std::lround(std::clamp(z, 0.0, 1.0) * 65535));
        const unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8),
                                        static_cast<unsigned char>(v & 0xFF)};
        std::fwrite(bytes, 1, 2, f);
    }
    std::fclose(f);
}

// A colourful picture: soft blobs of colour over a fine grain, so that it has
// smooth stretches as photographs do but never long flat runs.
void WritePattern(const std::string& path) {
    constexpr int kSide = 128;
    // One seeded generator feeds the blobs first and the grain after them, so adding a blob or
    // another draw changes all the grain that follows.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Blob {
        double x, y, r, red, green, blue;
    };
    std::vector<Blob> blobs;
    // Radii run from 6 to 28 px. Values in a braced list are evaluated left to right, so the draws
    // go to x, y, r and the colours in that fixed order.
    for (int i = 0; i < 40; ++i)
        blobs.push_back({unit(random) * kSide, unit(random) * kSide, 6 + unit(random) * 22,
                         unit(random), unit(random), unit(random)});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            double c[3] = {0.5 + 0.3 * std::sin(x * 0.09), 0.5 + 0.3 * std::sin(y * 0.07),
                           0.5 + 0.3 * std::sin((x + y) * 0.05)};
            // Each blob is blended over what is there already, so later blobs cover earlier ones.
            // The weight is 1 at the centre, 0.75 at half the radius and 0 at the rim, which
            // leaves no visible edge.
            for (const Blob& b : blobs) {
                const double d = std::hypot(x - b.x, y - b.y) / b.r;
                const double w = d < 1 ? (1 - d * d) : 0;
                c[0] += w * (b.red - c[0]);
                c[1] += w * (b.green - c[1]);
                c[2] += w * (b.blue - c[2]);
            }
            // One value for all three channels, at most 0.06 either way, so the grain alters
            // brightness and not the balance of the colours.
            const double grain = (unit(random) - 0.5) * 0.12;
            for (double v : c) {
                const auto byte = static_cast<unsigned char>(std::clamp(v + grain, 0.0, 1.0) * 255);
                std::fputc(byte, f);
            }
        }
    }
    std::fclose(f);
}

// 5x7 glyphs, enough for the words the text map shows.
const std::array<const char*, 7>& Glyph(char c) {
    // The tables are static because a reference to one is returned. Each row needs exactly five
    // characters, as DrawText reads columns 0 to 4 without checking the length.
    static const std::array<const char*, 7> kD = {"####.", "#...#", "#...#", "#...#",
                                                  "#...#", "#...#", "####."};
    static const std::array<const char*, 7> kE = {"#####", "#....", "#....", "####.",
                                                  "#....", "#....", "#####"};
    static const std::array<const char*, 7> kP = {"####.", "#...#", "#...#", "####.",
                                                  "#....", "#....", "#...."};
    static const std::array<const char*, 7> kT = {"#####", "..#..", "..#..", "..#..",
                                                  "..#..", "..#..", "..#.."};
    static const std::array<const char*, 7> kH = {"#...#", "#...#", "#...#", "#####",
                                                  "#...#", "#...#", "#...#"};
    static const std::array<const char*, 7> kS = {".####", "#....", "#....", ".###.",
                                                  "....#", "....#", "####."};
    static const std::array<const char*, 7> kR = {"####.", "#...#", "#...#", "####.",
                                                  "#.#..", "#..#.", "#...#"};
    static const std::array<const char*, 7> kO = {".###.", "#...#", "#...#", "#...#",
                                                  "#...#", "#...#", ".###."};
    switch (c) {
        case 'D':
            return kD;
        case 'E':
            return kE;
        case 'P':
            return kP;
        case 'T':
            return kT;
        case 'H':
            return kH;
        case 'S':
            return kS;
        case 'R':
            return kR;
        // O itself comes through here, and so does any letter without a table: a new word needs
        // its glyphs added above, or it is drawn with O's in their place.
        default:
            return kO;
    }
}

// Sets the depth under each stroke without comparing it to what was there, so a later word covers
// an earlier one whichever is nearer. Parts outside the map are cut off.
void DrawText(Map& m, const std::string& text, int left, int top, int scale, double z) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto& g = Glyph(text[i]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (g[static_cast<size_t>(row)][col] != '#') continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        // A letter takes six dots, five of glyph and one of gap. At scale 22 and
                        // left 40 the second letter starts at 40 + 132 = 172.
                        const int x = left + static_cast<int>(i) * 6 * scale + col * scale + dx;
                        const int y = top + row * scale + dy;
                        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) At(m, x, y) = z;
                    }
            }
    }
}

// Value noise summed over octaves: hills and valleys at every scale.
Map Fractal() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    Map m = Blank();
    double amplitude = 0.5;
    // Seven octaves, with cells from 256 px down to 4 px. Each has 0.55 of the height of the one
    // before: 0.5, 0.275, 0.151 and so on, so the fine detail stays shallow.
    for (int cell = 256; cell >= 4; cell /= 2, amplitude *= 0.55) {
        // The blend reads the grid point after the pixel's own cell. For 256 px cells, x = 799
        // lies in cell 3 and needs point 4, hence 800 / 256 + 2 = 5 columns.
        const int cols = kWidth / cell + 2, rows = kHeight / cell + 2;
        std::vector<double> grid(static_cast<size_t>(cols) * rows);
        for (double& v : grid) v = unit(random);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double gx = static_cast<double>(x) / cell, gy = static_cast<double>(y) / cell;
                const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
                const double fx = gx - ix, fy = gy - iy;
                // Smoothed fractions, whose slope is 0 at both ends of a cell; plain linear ones
                // would leave creases along the grid lines.
                const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
                const auto g = [&](int a, int b) {
                    return grid[static_cast<size_t>(b) * cols + a];
                };
                const double top = g(ix, iy) + sx * (g(ix + 1, iy) - g(ix, iy));
                const double bottom = g(ix, iy + 1) + sx * (g(ix + 1, iy + 1) - g(ix, iy + 1));
                At(m, x, y) += amplitude * (top + sy * (bottom - top));
            }
    }
    const auto [lo, hi] = std::minmax_element(m.begin(), m.end());
    // lo and hi point into m, so their values are copied before the loop overwrites the elements
    // they point to. The result spans exactly 0 to 1.
    const double low = *lo, span = *hi - *lo;
    for (double& v : m) v = (v - low) / span;
    return m;
}

// Height of a unit hemisphere above its rim, 1 at the centre. Outside the circle it is -1, not 0,
// so that a caller can tell a miss from a point near the rim.
double Sphere(double x, double y, double cx, double cy, double r) {
    const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
    return d2 < 1 ? std::sqrt(1 - d2) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quality-maps DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The folder has to exist already, since fopen creates none.
    WritePattern(dir + "/pattern.ppm");
    std::vector<std::pair<std::string, Map>> maps;

    maps.emplace_back("ramp", FromFunction([](double x, double) { return x / (kWidth - 1); }));
    maps.emplace_back("sphere", FromFunction([](double x, double y) {
                          return std::max(0.0, Sphere(x, y, 400, 300, 260));
                      }));
    maps.emplace_back("saddle", FromFunction([](double x, double y) {
                          const double u = (x - 400) / 400, v = (y - 300) / 300;
                          return 0.5 + 0.45 * (u * u - v * v);
                      }));
    maps.emplace_back("steps", FromFunction([](double x, double y) {
                          // Bands 120 px wide climb 0, 0.25, 0.5, 0.75, 1 and drop back to 0 at x
                          // = 600, the largest jump. The lower half is the mirror image, so the
                          // band from 240 to 359 is 0.5 in both.
                          const int band = static_cast<int>(x) / 120;
                          const double level = (band % 5) * 0.25;
                          return y < 300 ? level : 1 - level;
                      }));
    {
        // Wires 1 to 4 px wide and 1-px hairs, near, in front of a tilted wall.
        Map m = FromFunction([](double x, double) { return 0.15 + 0.25 * x / kWidth; });
        for (int w = 1; w <= 4; ++w)
            for (int copy = 0; copy < 2; ++copy) {
                // Each width has two copies 60 px apart, and widths are 150 px apart: the 1-px
                // wires stand at 130 and 190, the 4-px ones at 580 and 640.
                const int left = 130 + (w - 1) * 150 + copy * 60;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = left; x < left + w; ++x) At(m, x, y) = 0.9;
            }
        for (int hair = 0; hair < 6; ++hair)
            for (int y = 0; y < kHeight; ++y) {
                // The sway of 40 px keeps x between 60 and 690, inside the map, which At relies
                // on.
                const int x = 100 + hair * 110 + static_cast<int>(40 * std::sin(y * 0.02 + hair));
                At(m, x, y) = 0.75;
            }
        maps.emplace_back("wires", m);
    }
    {
        // Words stacked over each other at three depths, large and small strokes.
        Map m = Blank(0.1);
        // Drawn from far to near where they overlap: DEPTH reaches row 193 and STEREO starts at
        // row 150, so the nearer word covers the feet of the farther one.
        DrawText(m, "DEPTH", 40, 40, 22, 0.45);
        DrawText(m, "STEREO", 90, 150, 18, 0.75);
        DrawText(m, "PRESS", 60, 330, 14, 1.0);
        DrawText(m, "DOTS", 420, 440, 6, 0.6);
        DrawText(m, "HERE", 420, 520, 4, 0.9);
        maps.emplace_back("text", m);
    }
    maps.emplace_back("gears", FromFunction([](double x, double y) {
                          const auto gear = [&](double cx, double cy, double r, int teeth,
                                                double z) {
                              const double a = std::atan2(y - cy, x - cx);
                              const double d = std::hypot(x - cx, y - cy);
                              // The sine is positive once per tooth in a full turn. The tooth
                              // count must be whole, or the rim would break where atan2 jumps from
                              // pi to -pi.
                              const bool tooth = std::sin(a * teeth) > 0;
                              const double outer = tooth ? r : r * 0.82;
                              if (d < r * 0.2) return -1.0;  // the axle's hole
                              return d < outer ? z : -1.0;
                          };
                          double z = 0;
                          // A miss is -1 and so never beats the background's 0. The gears overlap,
                          // their centres being about 324 px apart with radii of 220 and 170, and
                          // the maximum shows the nearer one there.
                          z = std::max(z, gear(270, 300, 220, 14, 0.55));
                          z = std::max(z, gear(590, 250, 170, 10, 0.95));
                          return z;
                      }));
    maps.emplace_back("cone", FromFunction([](double x, double y) {
                          const double d = std::hypot(x - 400, y - 300) / 280;
                          return std::max(0.0, 1 - d);
                      }));
    maps.emplace_back("layers", FromFunction([](double x, double y) {
                          // The last matching surface wins. Each one is nearer than those before
                          // it wherever they overlap, so their order has to follow their depth.
                          double z = 0.05;
                          if (x > 80 && x < 520 && y > 60 && y < 420) z = 0.3 + 0.0003 * x;
                          if (std::hypot(x - 480, y - 320) < 180) z = 0.55 + 0.0004 * y;
                          if (x > 300 && x < 720 && y > 380 && y < 560) z = 0.8;
                          if (std::hypot(x - 620, y - 140) < 90) z = 0.98;
                          return z;
                      }));
    {
        // A depth camera's view of a ball on a floor: grain on every sample, holes
        // (no reading, 0) in the ball's shadow and in scattered specks.
        std::mt19937 random(5);
        std::normal_distribution<double> grain(0, 0.006);
        std::uniform_real_distribution<double> unit(0, 1);
        Map m = FromFunction([](double x, double y) {
            const double floor = 0.1 + 0.5 * y / kHeight;
            const double ball = Sphere(x, y, 380, 280, 170);
            return ball >= 0 ? std::max(floor, 0.55 + 0.4 * ball) : floor;
        });
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                double& z = At(m, x, y);
                // A strip that begins at the ball's right edge, 380 + 170 = 550.
                const bool shadow = x > 550 && x < 580 && std::abs(y - 280) < 140;
                // Inside the shadow no speck is drawn, and a hole takes no grain. Moving the
                // shadow therefore shifts the random sequence for all the samples after it.
                if (shadow || unit(random) < 0.01) {
                    z = 0;
                } else {
                    z += grain(random);
                }
            }
        maps.emplace_back("camera", m);
    }
    maps.emplace_back("relief", FromFunction([](double x, double y) {
                          // Less than a pixel of separation from top to bottom of the bumps.
                          return 0.5 + 0.012 * std::sin(x * 0.05) * std::sin(y * 0.04);
                      }));
    maps.emplace_back("fractal", Fractal());
    {
        // Hair: many 1-px strands curling in front of a far wall.
        Map m = Blank(0);
        std::mt19937 random(3);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int strand = 0; strand < 40; ++strand) {
            double x = unit(random) * kWidth, y = 0;
            // y grows downwards, so pi / 2 points straight down; a strand starts within half a
            // radian of that.
            double angle = kPi / 2 + (unit(random) - 0.5);
            const double z = 0.6 + 0.4 * unit(random);
            while (y < kHeight && x >= 0 && x < kWidth) {
                At(m, static_cast<int>(x), static_cast<int>(y)) = z;
                angle += (unit(random) - 0.5) * 0.2;
                // Steps of 0.7 px are shorter than a pixel, so a strand has no gaps.
                x += std::cos(angle) * 0.7;
                y += std::sin(angle) * 0.7;
                // The loop condition tests only the lower edge, so a strand that curls back above
                // the top is stopped here before it can index a negative row.
                if (y < 0) break;
            }
        }
        maps.emplace_back("hair", m);
    }
    maps.emplace_back(
        "pole", FromFunction([](double x, double) { return x >= 394 && x < 406 ? 1.0 : 0.0; }));
    // A name is printed only after its file has been written and closed, so a script reading the
    // list can open each map at once.
    for (const auto& [name, map] : maps) {
        WritePgm(dir + "/" + name + ".pgm", map);
        std::printf("%s\n", name.c_str());
    }
    return 0;
}
