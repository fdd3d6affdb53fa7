/*
 * Turns a scene and a frame number into depth, handed out as stripes, rows or a whole image. The
 * frame becomes a phase from 0 up to but not including 1, and the scene's kind picks the drawing.
 * Rows and images are both made from the stripes, so the choice of kind is made in one place.
 */
#include "stereo/scenes.h"

#include <algorithm>
#include <cassert>

#include "depth/model_depth.h"

namespace molvex::stereo {

std::optional<SceneKind> SceneNamed(std::string_view name) {
    if (name == "torus") return SceneKind::kTorus;
    if (name == "sphere") return SceneKind::kSphere;
    if (name == "text") return SceneKind::kText;
    if (name == "model") return SceneKind::kModel;
    // Matching is exact, so "Torus" gives nullopt too.
    return std::nullopt;
}

const char* SceneNames() {
    return "torus, sphere, text or model";
}

namespace {

double PhaseOf(const Scene& scene, int frame) {
    assert(scene.frameCount > 0 && frame >= 0 && frame < scene.frameCount);
    // The phase of frame n would be 1, the same picture as frame 0: the loop closes.
    return static_cast<double>(frame) / scene.frameCount;
}

}  // namespace

DepthStripes SceneFrameStripes(const Scene& scene, int frame, int threads) {
    const double phase = PhaseOf(scene, frame);
    switch (scene.kind) {
        case SceneKind::kTorus:
            return TorusStripes(scene.width, scene.height, phase);
        case SceneKind::kSphere:
            return SphereStripes(scene.width, scene.height, phase);
        case SceneKind::kText:
            return ScrollingTextStripes(scene.width, scene.height, scene.text, phase, threads,
                                        scene.font);
        case SceneKind::kModel:
            assert(scene.model);
            // The turn is passed in degrees: phase 0.25 becomes 90.
            return depth::TurnedModelStripes(*scene.model, 360 * phase, scene.width, scene.height);
    }
    return {};
}

std::unique_ptr<DepthRows> SceneFrameRows(const Scene& scene, int frame, int threads) {
    // threads goes both to building the stripes, where only the text scene uses it, and to reading
    // them as rows.
    return StripedRows(SceneFrameStripes(scene, frame, threads), threads);
}

image::Image<float> DrawSceneFrame(const Scene& scene, int frame, int threads) {
    return DrawWhole(SceneFrameStripes(scene, frame, threads), threads);
}

}  // namespace molvex::stereo
