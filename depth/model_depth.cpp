#include "depth/model_depth.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "depth/framing.h"
#include "depth/zbuffer.h"

namespace molvex::depth {

namespace {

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
            value = 1;
        } else {
            const double share = std::clamp((value - farthest) / span, 0.0, 1.0);
            value = static_cast<float>(kModelFloor + (1 - kModelFloor) * share);
        }
    }
}

}  // namespace

image::Image<float> DrawModelDepth(const Mesh& mesh, const View& view, int32_t width,
                                   int32_t height) {
    if (mesh.corners.empty()) return image::Image<float>(width, height, 0.0f);
    const std::vector<ViewedCorner> corners = ViewMesh(mesh, view);
    image::Image<float> depth =
        RasteriseNearest(corners, FitCentred(ImageBox(corners), width, height), width, height);
    double farthest = INFINITY, nearest = -INFINITY;
    for (float& value : depth.Pixels()) {
        if (value == kNothingSeen) continue;
        value = static_cast<float>(NearnessOf(value, view));
        farthest = std::min<double>(farthest, value);
        nearest = std::max<double>(nearest, value);
    }
    ScaleNearness(depth.Pixels(), farthest, nearest);
    return depth;
}

stereo::DepthStripes TurnedModelStripes(const Mesh& mesh, double yaw, int32_t width, int32_t height,
                                        int32_t bandRows) {
    if (mesh.corners.empty()) return stereo::FarPlaneStripes(width, height);
    const Point3 centre = CentreOf(mesh);
    double reach = 0, low = INFINITY, high = -INFINITY;
    for (const Point3& p : mesh.corners) {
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
                ScaleNearness({depth, static_cast<size_t>(count) * static_cast<size_t>(width)},
                              -reach, reach);
            }};
}

image::Image<float> DrawTurnedModel(const Mesh& mesh, double yaw, int32_t width, int32_t height,
                                    int threads) {
    return stereo::DrawWhole(TurnedModelStripes(mesh, yaw, width, height), threads);
}

}  // namespace molvex::depth
