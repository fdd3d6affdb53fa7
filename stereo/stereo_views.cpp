#include "stereo/stereo_views.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

namespace {

using image::Rgb8;

// Neighbouring pixels of one surface stay joined when the view stretches the gap
// between them to at most this; a wider gap is background a near edge uncovers, and
// joining across it would smear the edge's colours over it.
constexpr double kWidestJoin = 2.0;
// A pixel's own sample may replace what the joins drew only when it is nearer by
// more than this, so that a surface's own interpolation is not spotted by its samples.
constexpr float kNearerBy = 1e-4f;
constexpr float kNothing = -std::numeric_limits<float>::infinity();

struct RowScratch {
    std::vector<double> centre;
    std::vector<float> red, green, blue, z;
};

// std::ceil and std::floor are calls into the maths library on plain x86-64; these are
// the same for the pixel positions met here (well inside int's range).
int32_t Ceiling(double v) {
    const auto t = static_cast<int32_t>(v);
    return t + (v > t);
}
int32_t Floor(double v) {
    const auto t = static_cast<int32_t>(v);
    return t - (v < t);
}

void Draw(RowScratch& row, int32_t x, float z, float r, float g, float b) {
    row.z[x] = z;
    row.red[x] = r;
    row.green[x] = g;
    row.blue[x] = b;
}

// The row's pixels at their new places: each pair of joined neighbours is drawn as a
// line whose colour and depth run straight from one to the other, sampled at the
// centres of the pixels it crosses; a lone pixel lands where its centre falls.
void DrawMovedRow(const Rgb8* colours, const float* depths, const ViewingModel& model,
                  double position, int32_t width, RowScratch& row) {
    std::fill(row.z.begin(), row.z.end(), kNothing);
    std::vector<double>& centre = row.centre;
    const double far = model.Separation(0);
    for (int32_t x = 0; x < width; ++x)
        centre[x] = x + 0.5 - position * (far - model.Separation(depths[x]));

    for (int32_t x = 0; x + 1 < width; ++x) {
        const double from = centre[x], to = centre[x + 1];
        if (to <= from || to - from > kWidestJoin) continue;
        const int32_t first = std::max<int32_t>(0, Ceiling(from - 0.5));
        const int32_t end = std::min<int32_t>(width, Ceiling(to - 0.5));
        for (int32_t target = first; target < end; ++target) {
            const float t = static_cast<float>((target + 0.5 - from) / (to - from));
            const float z = depths[x] + t * (depths[x + 1] - depths[x]);
            if (z <= row.z[target]) continue;
            const Rgb8 a = colours[x], b = colours[x + 1];
            Draw(row, target, z, a.r + t * (b.r - a.r), a.g + t * (b.g - a.g),
                 a.b + t * (b.b - a.b));
        }
    }
    for (int32_t x = 0; x < width; ++x) {
        const double at = centre[x];
        if (at < 0 || at >= width) continue;
        const int32_t target = Floor(at);
        if (row.z[target] != kNothing && depths[x] <= row.z[target] + kNearerBy) continue;
        Draw(row, target, depths[x], colours[x].r, colours[x].g, colours[x].b);
    }
}

// A gap holds what was behind a near edge, so it takes the colours of whichever side
// lies farther: mirrored outwards from that side while its pixels stay as far, so the
// background's texture goes on instead of one colour smeared across.
void FillGaps(int32_t width, RowScratch& row) {
    for (int32_t start = 0; start < width;) {
        if (row.z[start] != kNothing) {
            ++start;
            continue;
        }
        int32_t end = start;
        while (end < width && row.z[end] == kNothing) ++end;
        const bool hasLeft = start > 0, hasRight = end < width;
        if (!hasLeft && !hasRight) return;  // a row with nothing drawn cannot happen
        const bool fromLeft = hasLeft && (!hasRight || row.z[start - 1] <= row.z[end]);
        const int32_t edge = fromLeft ? start - 1 : end;
        const int32_t step = fromLeft ? -1 : 1;
        for (int32_t k = 0; k < end - start; ++k) {
            const int32_t target = fromLeft ? start + k : end - 1 - k;
            int32_t source = edge + step * k;
            if (source < 0 || source >= width || row.z[source] == kNothing ||
                row.z[source] > row.z[edge] + kNearerBy)
                source = edge;
            Draw(row, target, row.z[edge], row.red[source], row.green[source], row.blue[source]);
        }
        start = end;
    }
}

uint8_t Channel(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

double Disparity(const ViewingModel& model, double z) {
    return model.Separation(0) - model.Separation(z);
}

image::RgbImage RenderView(const image::RgbImage& picture, const image::Image<float>& depth,
                           const ViewingModel& model, ViewPoint viewPoint, int threads) {
    if (picture.Width() != depth.Width() || picture.Height() != depth.Height())
        throw std::invalid_argument("the picture and its depth differ in size");
    const int32_t width = picture.Width();
    image::RgbImage view(width, picture.Height(), image::Unfilled{});
    const int workers = ThreadCount(threads);
    std::vector<RowScratch> scratch(workers);
    for (RowScratch& row : scratch) {
        row.centre.resize(width);
        row.red.resize(width);
        row.green.resize(width);
        row.blue.resize(width);
        row.z.resize(width);
    }
    ForEachRow(picture.Height(), workers, [&](int32_t y, int worker) {
        RowScratch& row = scratch[worker];
        DrawMovedRow(picture.Row(y), depth.Row(y), model, viewPoint.position, width, row);
        FillGaps(width, row);
        Rgb8* out = view.Row(y);
        for (int32_t x = 0; x < width; ++x)
            out[x] = {Channel(row.red[x]), Channel(row.green[x]), Channel(row.blue[x])};
    });
    return view;
}

StereoViews RenderStereoViews(const image::RgbImage& picture, const image::Image<float>& depth,
                              const ViewingModel& model, int threads) {
    return {RenderView(picture, depth, model, {-0.5}, threads),
            RenderView(picture, depth, model, {0.5}, threads)};
}

}  // namespace molvex::stereo
