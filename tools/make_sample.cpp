// make_sample DIR: fills a folder with what MOLVEX needs for a first run -- the
// driver marker file, a doughnut depth image, a detailed pattern, a colour map
// that suits it, and the manual. A file is written only where none of that name
// (in any case, as the program itself finds names) is there yet, so whatever the
// user has put or made in the folder stays as it is.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "generators/generators.h"
#include "platform/graph.h"
#include "platform/surface.h"
#include "tools/sample_manual.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

// Palette indices, top row first, with the palette they are seen through.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    PaletteTable palette{};

    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

IndexedImage BlankImage(int width, int height) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    return image;
}

void Append(std::vector<uint8_t>& out, const auto& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// An 8-bit uncompressed bitmap with the full palette right behind the 40-byte
// header, the only layout the hide run takes for both of its inputs.
std::vector<uint8_t> EncodeBitmap(const IndexedImage& image) {
    const int stride = (image.width + 3) / 4 * 4;
    BitmapFileHeader file;
    file.bfType = kBitmapSignature;
    file.bfOffBits = kFullPaletteOffBits;
    file.bfSize = kFullPaletteOffBits + stride * image.height;
    BitmapInfoHeader info;
    info.biSize = kInfoHeaderBytes;
    info.biWidth = image.width;
    info.biHeight = image.height;
    info.biPlanes = 1;
    info.biBitCount = 8;
    info.biSizeImage = stride * image.height;
    info.biClrUsed = 256;

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(file.bfSize));
    Append(out, EncodeFileHeader(file));
    Append(out, EncodeInfoHeader(info));
    for (const PaletteEntry& entry : image.palette) {
        Append(out, std::array<uint8_t, 4>{entry.blue, entry.green, entry.red, 0});
    }
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
        out.insert(out.end(), row, row + image.width);
        out.insert(out.end(), static_cast<size_t>(stride - image.width), 0);
    }
    return out;
}

PaletteEntry Rgb(double red, double green, double blue) {
    auto byte = [](double v) {
        return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
    };
    return PaletteEntry{byte(blue), byte(green), byte(red), 0};
}

// hue in turns (0..1), saturation and value 0..1.
PaletteEntry Hsv(double hue, double saturation, double value) {
    const double h = (hue - std::floor(hue)) * 6.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * f);
    const double t = value * (1 - saturation * (1 - f));
    switch (sector) {
        case 0:
            return Rgb(value, t, p);
        case 1:
            return Rgb(q, value, p);
        case 2:
            return Rgb(p, value, t);
        case 3:
            return Rgb(p, q, value);
        case 4:
            return Rgb(t, p, value);
        default:
            return Rgb(value, p, q);
    }
}

// ---- TORUS.BMP ---------------------------------------------------------------

// The program's own doughnut (G, I, D) at 640x480, drawn by the same shape code on
// the graphics screen, which needs no window here.
IndexedImage MakeTorus() {
    constexpr int kScreenMode = 2;  // 640x480
    int driver = 1;                 // a chosen driver: no detection
    int mode = kScreenMode;
    InitGraph(driver, mode, "");
    DrawShape('D');
    const Framebuffer& screen = ScreenBuffer();
    IndexedImage image = BlankImage(screen.Width(), screen.Height());
    std::copy_n(screen.Pixels(), image.pixels.size(), image.pixels.begin());
    CloseGraph();
    // A grey ramp over the depths used, so the depth image itself is easy to see.
    const int deepest =
        std::max<int>(1, *std::max_element(image.pixels.begin(), image.pixels.end()));
    for (int i = 0; i < 256; ++i) {
        const double level = std::min(1.0, static_cast<double>(i) / deepest);
        image.palette[i] = Rgb(level, level, level);
    }
    return image;
}

// ---- PT1.BMP and MOL1.MAP ------------------------------------------------------

// A small fixed-seed generator (splitmix64), so the sample is the same on every
// machine and with every compiler.
class SampleRandom {
  public:
    explicit SampleRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

  private:
    uint64_t state_;
};

// Value noise on a lattice that wraps around the picture's edges, so the pattern
// tiles seamlessly both across the stereogram and up it.
class TilingNoise {
  public:
    TilingNoise(int cells, SampleRandom& random) : cells_(cells), lattice_(cells * cells) {
        for (double& v : lattice_) v = random.Unit();
    }
    // u, v in lattice cells.
    double At(double u, double v) const {
        const int x0 = static_cast<int>(std::floor(u));
        const int y0 = static_cast<int>(std::floor(v));
        const double fx = Smooth(u - x0);
        const double fy = Smooth(v - y0);
        const double top = Lerp(Corner(x0, y0), Corner(x0 + 1, y0), fx);
        const double bottom = Lerp(Corner(x0, y0 + 1), Corner(x0 + 1, y0 + 1), fx);
        return Lerp(top, bottom, fy);
    }

  private:
    static double Smooth(double f) { return f * f * (3 - 2 * f); }
    static double Lerp(double a, double b, double f) { return a + (b - a) * f; }
    double Corner(int x, int y) const {
        const int cx = (x % cells_ + cells_) % cells_;
        const int cy = (y % cells_ + cells_) % cells_;
        return lattice_[static_cast<size_t>(cy) * cells_ + cx];
    }
    int cells_;
    std::vector<double> lattice_;
};

// Both palettes are 16 hues by 16 brightness levels: index = hue * 16 + level.
constexpr int kHues = 16;
constexpr int kLevels = 16;
constexpr int kPatternSize = 128;
constexpr uint64_t kPatternSeed = 0x4D4F4C564558ull;  // "MOLVEX"

uint8_t HueLevelIndex(int hue, int level) {
    return static_cast<uint8_t>((hue % kHues) * kLevels + std::clamp(level, 0, kLevels - 1));
}

// Blobs of colour at a coarse scale, shaded by finer noise, sprinkled with small
// light and dark dots: detail at every scale gives the eyes something to lock on
// at any viewing distance.
IndexedImage MakePattern() {
    IndexedImage image = BlankImage(kPatternSize, kPatternSize);
    SampleRandom random(kPatternSeed);
    const TilingNoise hueCoarse(4, random);
    const TilingNoise hueFine(8, random);
    const std::array<TilingNoise, 4> shade = {TilingNoise(4, random), TilingNoise(8, random),
                                              TilingNoise(16, random), TilingNoise(32, random)};
    const std::array<double, 4> weights = {0.30, 0.30, 0.22, 0.18};

    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double u = static_cast<double>(x) / image.width;
            const double v = static_cast<double>(y) / image.height;
            const double hueTurns =
                1.1 * hueCoarse.At(u * 4, v * 4) + 0.4 * hueFine.At(u * 8, v * 8);
            const int hue = static_cast<int>(hueTurns * kHues) % kHues;
            double brightness = 0;
            for (size_t octave = 0; octave < shade.size(); ++octave) {
                const double cells = 4 << octave;
                brightness += weights[octave] * shade[octave].At(u * cells, v * cells);
            }
            // Stretch the noise's middle-heavy spread over the levels 1..14.
            const double stretched = std::clamp((brightness - 0.5) * 2.6 + 0.5, 0.0, 1.0);
            image.At(x, y) = HueLevelIndex(hue, 1 + static_cast<int>(stretched * 13.999));
        }
    }
    constexpr int kDots = 420;
    for (int i = 0; i < kDots; ++i) {
        const int x = random.Below(image.width);
        const int y = random.Below(image.height);
        const int hue = random.Below(kHues);
        const int level = random.Below(2) == 0 ? 0 : kLevels - 1;
        const int size = 1 + random.Below(2);
        for (int dy = 0; dy < size; ++dy) {
            for (int dx = 0; dx < size; ++dx) {
                image.At((x + dx) % image.width, (y + dy) % image.height) =
                    HueLevelIndex(hue, level);
            }
        }
    }
    for (int hue = 0; hue < kHues; ++hue) {
        for (int level = 0; level < kLevels; ++level) {
            const double value = 0.22 + 0.78 * level / (kLevels - 1);
            image.palette[HueLevelIndex(hue, level)] =
                Hsv(static_cast<double>(hue) / kHues, 0.72, value);
        }
    }
    return image;
}

// The same 16 x 16 layout as the pattern's palette, in softer sea-and-sunset
// tones, so M recolours a stereogram of PT1.BMP without losing its detail.
std::string MakeColourMap() {
    std::string text;
    for (int hue = 0; hue < kHues; ++hue) {
        for (int level = 0; level < kLevels; ++level) {
            const double turn = 0.45 + 0.55 * hue / kHues;  // cyan through blue, violet, red, gold
            const double value = 0.18 + 0.82 * std::pow(static_cast<double>(level) / 15, 0.8);
            const PaletteEntry c = Hsv(turn, 0.55, value);
            text += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                    std::to_string(c.blue) + "\r\n";
        }
    }
    return text;
}

// ---- Writing -------------------------------------------------------------------

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The program finds a name regardless of case, so torus.bmp already counts as
// TORUS.BMP and must not get a twin.
bool NameTaken(const fs::path& dir, std::string_view name) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        if (Upper(entry.path().filename().string()) == Upper(name)) return true;
    }
    return false;
}

std::string WithCrLf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Written under a temporary name and renamed, so an interrupted run never leaves
// a half file that a later run would take as the user's own.
bool WriteIfMissing(const fs::path& dir, std::string_view name, auto make) {
    if (NameTaken(dir, name)) return true;
    const auto bytes = make();
    const fs::path target = dir / name;
    const fs::path temporary = dir / (std::string(name) + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "make_sample: cannot write %s\n", temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        std::fprintf(stderr, "make_sample: cannot create %s: %s\n", target.c_str(),
                     error.message().c_str());
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

int MakeSample(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir)) {
        std::fprintf(stderr, "make_sample: cannot make the folder %s\n", dir.c_str());
        return 1;
    }
    bool ok = true;
    ok &= WriteIfMissing(dir, "SVGA256.BGI", [] { return WithCrLf(kDriverMarkerText); });
    ok &= WriteIfMissing(dir, "TORUS.BMP", [] { return EncodeBitmap(MakeTorus()); });
    ok &= WriteIfMissing(dir, "PT1.BMP", [] { return EncodeBitmap(MakePattern()); });
    ok &= WriteIfMissing(dir, "MOL1.MAP", [] { return MakeColourMap(); });
    ok &= WriteIfMissing(dir, "MOLVEX.DOC", [] { return WithCrLf(kManualText); });
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace molvex

namespace {

constexpr char kUsage[] =
    "Usage: make_sample DIR\n"
    "Writes the sample files MOLVEX starts with into DIR (made when missing), keeping\n"
    "any that are already there: SVGA256.BGI, TORUS.BMP, PT1.BMP, MOL1.MAP and\n"
    "MOLVEX.DOC.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Anything else that starts with a dash is taken for a mistyped option, not a
    // folder to fill.
    if (argc != 2 || first.starts_with('-')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return molvex::MakeSample(argv[1]);
}
