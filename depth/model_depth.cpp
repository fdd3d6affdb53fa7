/*
 * Turns a mesh into depth: its corners are viewed, fitted to the picture and rasterised, and the
 * keys that leaves are scaled to the output range. DrawModelDepth does this for a whole picture.
 * ModelDepthStripes works band by band, so it first passes over the bands to learn the range that
 * its stripes share. TurnedModelStripes instead takes framing and range from the mesh's extent
 * about its centre, so both stay the same from one yaw to another.
 */
#include "depth/model_depth.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "depth/framing.h"
#include "depth/zbuffer.h"
#include "stereo/parallel_rows.h"

namespace molvex::depth {

namespace {

// corners must not be empty, as the box starts from the first one; callers return early for an
// empty mesh.
Box ImageBox(const std::vector<ViewedCorner>& corners) {
    Box box{corners.front().x, corners.front().y, corners.front().x, corners.front().y};
    for (const ViewedCorner& c : corners) {
        box.left = std::min(box.left, c.x);
        box.right = std::max(box.right, c.x);
        box.bottom = std::min(box.bottom, c.y);
        box.top = std::max(box.top, c.y);
    }
    return box;
}

// Nearness from far to near mapped to kModelFloor..1; 0 where nothing is seen.
void ScaleNearness(std::span<float> depth, double farthest, double nearest) {
    const double span = nearest - farthest;
    for (float& value : depth) {
        if (value == kNothingSeen) {
            value = 0;
        } else if (!(span > 0)) {
            // A model seen at a single depth has no span to divide by and is drawn as nearest.
            // Written as a negation, the test brings a NaN span here too.
            value = 1;
        } else {
            // From farthest 2 to nearest 6, a value of 3 has share 0.25 and lands a quarter of the
            // way from kModelFloor to 1.
            const double share = std::clamp((value - farthest) / span, 0.0, 1.0);
            value = static_cast<float>(kModelFloor + (1 - kModelFloor) * share);
        }
    }
}

// The nearest and farthest points seen.
struct Range {
    // The infinities stand for an empty range: widening by it changes nothing, so a worker that
    // drew no band, or saw nothing in its bands, leaves the result alone.
    double farthest = INFINITY, nearest = -INFINITY;
    void Widen(const Range& other) {
        farthest = std::min(farthest, other.farthest);
        nearest = std::max(nearest, other.nearest);
    }
};

// The z-buffer's keys of the pixels where something is seen turned into nearness.
Range ToNearness(std::span<float> depth, const View& view) {
    Range range;
    for (float& value : depth) {
        // The marker stays in place because ScaleNearness looks for it afterwards to write 0.
        if (value == kNothingSeen) continue;
        value = static_cast<float>(NearnessOf(value, view));
        range.farthest = std::min<double>(range.farthest, value);
        range.nearest = std::max<double>(range.nearest, value);
    }
    return range;
}

}  // namespace

image::Image<float> DrawModelDepth(const Mesh& mesh, const View& view, int32_t width,
                                   int32_t height) {
    if (mesh.corners.empty()) return image::Image<float>(width, height, 0.0f);
    const std::vector<ViewedCorner> corners = ViewMesh(mesh, view);
    image::Image<float> depth =
        RasteriseNearest(corners, FitCentred(ImageBox(corners), width, height), width, height);
    const Range range = ToNearness(depth.Pixels(), view);
    ScaleNearness(depth.Pixels(), range.farthest, range.nearest);
    return depth;
}

stereo::DepthStripes ModelDepthStripes(const Mesh& mesh, const View& view, int32_t width,
                                       int32_t height, int threads, int32_t bandRows) {
    if (mesh.corners.empty()) return stereo::FarPlaneStripes(width, height);
    std::shared_ptr<const TriangleBands> bands;
    {
        const std::vector<ViewedCorner> corners = ViewMesh(mesh, view);
        bands = std::make_shared<const TriangleBands>(
            corners, FitCentred(ImageBox(corners), width, height), width, height, bandRows);
    }
    // The depth scale needs the nearest and farthest points seen anywhere: the bands
    // are drawn once for those alone, then again as they are read.
    const int32_t rows = bands->BandRows();
    // Each worker has a range and a buffer of its own, so the threads need no lock. The ranges are
    // joined after the loop, in any order, since only minima and maxima are taken.
    std::vector<Range> seen(static_cast<size_t>(stereo::ThreadCount(threads)));
    std::vector<std::vector<float>> scratch(seen.size());
    stereo::ForEachRow((height + rows - 1) / rows, threads, [&](int32_t band, int worker) {
        std::vector<float>& keys = scratch[static_cast<size_t>(worker)];
        keys.resize(static_cast<size_t>(rows) * static_cast<size_t>(width));
        bands->Rasterise(band, keys.data());
        // The last band may be short: 100 rows in bands of 32 make 4 bands, the last with 100 - 96
        // = 4 rows. Only those rows may widen the range.
        const auto count = static_cast<size_t>(std::min(rows, height - band * rows));
        seen[static_cast<size_t>(worker)].Widen(
            ToNearness({keys.data(), count * static_cast<size_t>(width)}, view));
    });
    Range range;
    for (const Range& part : seen) range.Widen(part);
    return {width, height, bands->BandRows(),
            [bands, view, width, range](int32_t first, int32_t count, float* depth) {
                // first has to be the first row of a band, since the band is found by division and
                // drawn from its top: with bands of 32 rows, first = 64 draws band 2.
                bands->Rasterise(first / bands->BandRows(), depth);
                const std::span<float> rows(
                    depth, static_cast<size_t>(count) * static_cast<size_t>(width));
                ToNearness(rows, view);
                ScaleNearness(rows, range.farthest, range.nearest);
            }};
}

stereo::DepthStripes TurnedModelStripes(const Mesh& mesh, double yaw, int32_t width, int32_t height,
                                        int32_t bandRows) {
    if (mesh.corners.empty()) return stereo::FarPlaneStripes(width, height);
    const Point3 centre = CentreOf(mesh);
    double reach = 0, low = INFINITY, high = -INFINITY;
    for (const Point3& p : mesh.corners) {
        // The greatest distance of a corner from the upright axis through the centre. Turning
        // about that axis does not change it, so -reach..reach bounds both width and depth at any
        // yaw.
        reach = std::max(reach, std::hypot(double{p.x} - centre.x, double{p.z} - centre.z));
        low = std::min<double>(low, p.y - centre.y);
        high = std::max<double>(high, p.y - centre.y);
    }
    const View view{yaw, 0, std::nullopt};
    auto bands = std::make_shared<const TriangleBands>(
        ViewMesh(mesh, view), FitCentred({-reach, low, reach, high}, width, height), width, height,
        bandRows);
    return {width, height, bands->BandRows(),
            [bands, width, reach](int32_t first, int32_t count, float* depth) {
                bands->Rasterise(first / bands->BandRows(), depth);
                // The keys are scaled without going through ToNearness, between limits fixed by
                // the mesh: with reach 2, a key of 0 has share 0.5 whatever the yaw.
                ScaleNearness({depth, static_cast<size_t>(count) * static_cast<size_t>(width)},
                              -reach, reach);
            }};
}

image::Image<float> DrawTurnedModel(const Mesh& mesh, double yaw, int32_t width, int32_t height,
                                    int threads) {
    return stereo::DrawWhole(TurnedModelStripes(mesh, yaw, width, height), threads);
}

}  // namespace molvex::depth
