// The quality benchmark's own reader of stereograms: it knows the depth map and
// the separations the picture was meant to have, finds each pixel's separation by
// block matching, and prints the share of the pixels both eyes see that lie within
// 1 px and within 0.5 px of the intended s(z) = 2R(1 - mu z)/(2 - mu z). Written
// for the benchmark alone, it shares no code with MOLVEX, so no tool is graded by
// its sibling.
//
// Matching: the cost of separation d at pixel l is the colour difference between
// l and l + d (sum over channels); costs are summed over a 3x5 window, and each
// cyclopean pixel c, drawn at c - d/2 and c + d/2, takes the best of the windows
// shifted around it (so that a window next to an edge can lie on one side of it).
// The best d is refined to a fraction by the V-shaped fit that suits sums of
// absolute differences.
//
// Usage: quality-grade STEREOGRAM.pnm DEPTH.pgm R MU [--cross-eyed]
//        quality-grade --decoded DECODED.pgm DEPTH.pgm R MU FAR NEAR
// The second form grades another decoder's grey picture whose black is the
// separation FAR and white NEAR. Depth maps are white nearest; --cross-eyed
// means near points were drawn at the far separation and far ones at the near.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0, channels = 0, maxval = 0;
    std::vector<int> samples;  // row by row, channels per pixel
    int At(int x, int y, int c) const {
        return samples[(static_cast<size_t>(y) * width + x) * channels + c];
    }
};

int ReadNumber(FILE* f) {
    int c = std::fgetc(f);
    for (;;) {
        while (c == ' ' || c == '\n' || c == '\r' || c == '\t') c = std::fgetc(f);
        if (c != '#') break;
        while (c != '\n' && c != EOF) c = std::fgetc(f);
    }
    int value = 0;
    if (c < '0' || c > '9') throw std::runtime_error("not a binary netpbm file");
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        c = std::fgetc(f);
    }
    return value;  // the single space after maxval has been read with it
}

Picture ReadPnm(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    Picture p;
    if (std::fgetc(f) != 'P') throw std::runtime_error(path + ": not netpbm");
    const int kind = std::fgetc(f);
    if (kind != '5' && kind != '6') throw std::runtime_error(path + ": P5 or P6 only");
    p.channels = kind == '5' ? 1 : 3;
    p.width = ReadNumber(f);
    p.height = ReadNumber(f);
    p.maxval = ReadNumber(f);
    const size_t count = static_cast<size_t>(p.width) * p.height * p.channels;
    p.samples.resize(count);
    const bool wide = p.maxval > 255;
    for (size_t i = 0; i < count; ++i) {
        int v = std::fgetc(f);
        if (wide) v = v << 8 | std::fgetc(f);
        if (v < 0) throw std::runtime_error(path + ": cut short");
        p.samples[i] = v;
    }
    std::fclose(f);
    return p;
}

struct Grading {
    double farSeparation = 128, depthOfField = 1.0 / 3;
    bool crossEyed = false;
    double Intended(double z) const {
        if (crossEyed) z = 1 - z;
        const double muZ = depthOfField * z;
        return 2 * farSeparation * (1 - muZ) / (2 - muZ);
    }
};

// Which points of a row one eye cannot see: a point at x is drawn at x - h and
// x + h, h = s/2 (-s/2 for crossed eyes), and is hidden from the first eye when a
// point further left is drawn further right for that eye, x' - h' > x - h, and from
// the second when a point further right is drawn further left, x' + h' < x + h.
// No stereogram can show such a point at its separation, so it is not graded.
std::vector<bool> HiddenFromOneEye(const Picture& depth, const Grading& grading, int y) {
    const int w = depth.width;
    std::vector<double> h(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const double s = grading.Intended(static_cast<double>(depth.At(x, y, 0)) / depth.maxval);
        h[static_cast<size_t>(x)] = grading.crossEyed ? -s / 2 : s / 2;
    }
    std::vector<bool> hidden(static_cast<size_t>(w), false);
    double furthest = -1e300;
    for (int x = 0; x < w; ++x) {
        const double u = x - h[static_cast<size_t>(x)];
        if (u < furthest) hidden[static_cast<size_t>(x)] = true;
        furthest = std::max(furthest, u);
    }
    double nearest = 1e300;
    for (int x = w - 1; x >= 0; --x) {
        const double v = x + h[static_cast<size_t>(x)];
        if (v > nearest) hidden[static_cast<size_t>(x)] = true;
        nearest = std::min(nearest, v);
    }
    return hidden;
}

// Only pixels whose both partners can lie inside the picture, and that both eyes
// see, are counted. QUALITY_ERRORS=FILE writes where the misses are, as a grey
// PGM: black within 0.5 px, grey within 1 px, white further off (not counted:
// dark grey).
template <typename Separation>
void Report(const Picture& depth, const Grading& grading, Separation separationAt) {
    const int margin = static_cast<int>(grading.farSeparation / 2) + 8;
    int64_t counted = 0, withinOne = 0, withinHalf = 0;
    std::vector<unsigned char> misses(static_cast<size_t>(depth.width) * depth.height, 64);
    for (int y = 3; y + 3 < depth.height; ++y) {
        const std::vector<bool> hidden = HiddenFromOneEye(depth, grading, y);
        for (int x = margin; x + margin < depth.width; ++x) {
            if (hidden[static_cast<size_t>(x)]) continue;
            const double z = static_cast<double>(depth.At(x, y, 0)) / depth.maxval;
            const double error = std::abs(separationAt(x, y) - grading.Intended(z));
            ++counted;
            withinOne += error <= 1;
            withinHalf += error <= 0.5;
            misses[static_cast<size_t>(y) * depth.width + x] =
                error <= 0.5 ? 0 : (error <= 1 ? 128 : 255);
        }
    }
    if (const char* path = std::getenv("QUALITY_ERRORS")) {
        if (FILE* f = std::fopen(path, "wb")) {
            std::fprintf(f, "P5\n%d %d\n255\n", depth.width, depth.height);
            std::fwrite(misses.data(), 1, misses.size(), f);
            std::fclose(f);
        }
    }
    std::printf("%.4f %.4f\n", static_cast<double>(withinOne) / counted,
                static_cast<double>(withinHalf) / counted);
}

std::vector<float> MatchSeparations(const Picture& s, int lowest, int highest) {
    const int w = s.width, h = s.height, count = highest - lowest + 1;
    const auto index = [&](int d, int y, int x) {
        return (static_cast<size_t>(d) * h + y) * w + x;
    };
    constexpr float kNone = 1e9f;
    std::vector<float> cost(static_cast<size_t>(count) * h * w, kNone);
    for (int k = 0; k < count; ++k) {
        const int d = lowest + k;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x + d < w; ++x) {
                int sum = 0;
                for (int c = 0; c < s.channels; ++c)
                    sum += std::abs(s.At(x, y, c) - s.At(x + d, y, c));
                cost[index(k, y, x)] = static_cast<float>(sum) * (3.0f / s.channels) * 255.0f /
                                       static_cast<float>(s.maxval);
            }
    }
    // 3 wide, 5 tall boxes; the edges repeat their outermost costs.
    std::vector<float> box(cost.size());
    for (int k = 0; k < count; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = std::clamp(y + dy, 0, h - 1);
                        const int xx = std::clamp(x + dx, 0, w - 1);
                        sum += cost[index(k, yy, xx)];
                    }
                box[index(k, y, x)] = sum;
            }
    std::vector<float> found(static_cast<size_t>(w) * h, 0);
    std::vector<float> best(static_cast<size_t>(count));
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < w; ++c) {
            for (int k = 0; k < count; ++k) {
                const int d = lowest + k;
                // The pair's midpoint l + d/2 is c itself for an even d; for an odd d
                // it lies half a pixel to either side, and both pairs count, so that
                // neither way of rounding a drawn position is favoured.
                const int lo = c - (d + 1) / 2, hi = c - d / 2;
                float least = kNone * 20;
                for (int oy = -2; oy <= 2; oy += 2)
                    for (int xx = lo - 1; xx <= hi + 1; ++xx) {
                        const int yy = std::clamp(y + oy, 0, h - 1);
                        if (xx < 0 || xx >= w) continue;
                        least = std::min(least, box[index(k, yy, xx)]);
                    }
                // Where two separations both match exactly in some window (an echo of
                // the constraints), the one that also matches around the pixel itself
                // wins.
                float centred = kNone * 15;
                for (const int l : {lo, hi})
                    if (l >= 0 && l < w) centred = std::min(centred, box[index(k, y, l)]);
                best[static_cast<size_t>(k)] = least + 0.01f * centred;
            }
            const auto at = std::min_element(best.begin(), best.end()) - best.begin();
            double d = lowest + static_cast<double>(at);
            if (at > 0 && at + 1 < count) {
                const double e0 = best[static_cast<size_t>(at)];
                const double em = best[static_cast<size_t>(at - 1)];
                const double ep = best[static_cast<size_t>(at + 1)];
                const double rise = std::max(em, ep) - e0;
                if (rise > 0) d += (em - ep) / (2 * rise);
            }
            found[static_cast<size_t>(y) * w + c] = static_cast<float>(d);
        }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        Grading grading;
        if (args.size() == 7 && args[0] == "--decoded") {
            const Picture decoded = ReadPnm(args[1]);
            const Picture depth = ReadPnm(args[2]);
            grading.farSeparation = std::stod(args[3]);
            grading.depthOfField = std::stod(args[4]);
            const double far = std::stod(args[5]), near = std::stod(args[6]);
            if (decoded.width != depth.width || decoded.height != depth.height)
                throw std::runtime_error("the decoded picture is not the depth map's size");
            Report(depth, grading, [&](int x, int y) {
                return far + (near - far) * decoded.At(x, y, 0) / decoded.maxval;
            });
            return 0;
        }
        if (args.size() == 5 && args[4] == "--cross-eyed") {
            grading.crossEyed = true;
            args.pop_back();
        }
        if (args.size() != 4) {
            std::fprintf(stderr,
                         "usage: quality-grade STEREOGRAM.pnm DEPTH.pgm R MU [--cross-eyed]\n"
                         "       quality-grade --decoded DECODED.pgm DEPTH.pgm R MU FAR NEAR\n");
            return 2;
        }
        const Picture stereogram = ReadPnm(args[0]);
        const Picture depth = ReadPnm(args[1]);
        grading.farSeparation = std::stod(args[2]);
        grading.depthOfField = std::stod(args[3]);
        if (stereogram.width != depth.width || stereogram.height != depth.height)
            throw std::runtime_error("the stereogram is not the depth map's size");
        const double near = grading.Intended(grading.crossEyed ? 0 : 1);
        const int lowest = static_cast<int>(std::floor(near)) - 6;
        const int highest = static_cast<int>(std::ceil(grading.farSeparation)) + 6;
        const std::vector<float> found = MatchSeparations(stereogram, lowest, highest);
        Report(depth, grading,
               [&](int x, int y) { return found[static_cast<size_t>(y) * stereogram.width + x]; });
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quality-grade: %s\n", e.what());
        return 1;
    }
}
