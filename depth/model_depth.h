#pragma once
// Depth maps of 3D models: the z-buffer's nearest points, nearest white, background
// black.

#include <cstdint>

#include "depth/camera.h"
#include "depth/mesh.h"
#include "image/image.h"
#include "stereo/depth_stripes.h"

namespace molvex::depth {

// Where the farthest point seen of a model stands above the background, so that the
// model's outline stays clear of it everywhere.
inline constexpr float kModelFloor = 0.2f;

// The model seen through the view, its image fitted to the picture inside the margin;
// the nearest point seen at 1, the farthest seen at kModelFloor, depth linear in
// between, and 0 where no triangle is seen. A model seen edge on (all at one
// distance) stands at 1.
image::Image<float> DrawModelDepth(const Mesh& mesh, const View& view, int32_t width,
                                   int32_t height);
// The same as stripes of bandRows rows, drawn from the triangles sorted into bands
// (see TriangleBands): every band is drawn once here, on threads threads, for the
// nearest and farthest points seen, and again as it is read.
stereo::DepthStripes ModelDepthStripes(const Mesh& mesh, const View& view, int32_t width,
                                       int32_t height, int threads = 1, int32_t bandRows = 32);

// The model turned by yaw degrees about the vertical axis through its centre, seen
// orthographically; its placement and depth scale are the same for every yaw (those
// of the cylinder it sweeps), so that the frames of a turn match. Drawn on threads
// threads; the same picture for every count.
image::Image<float> DrawTurnedModel(const Mesh& mesh, double yaw, int32_t width, int32_t height,
                                    int threads = 1);
// The same as stripes of bandRows rows: the triangles are sorted into bands once,
// each band drawn alone (see TriangleBands), so that only the triangles and the
// bands being drawn are held.
stereo::DepthStripes TurnedModelStripes(const Mesh& mesh, double yaw, int32_t width, int32_t height,
                                        int32_t bandRows = 32);

}  // namespace molvex::depth
