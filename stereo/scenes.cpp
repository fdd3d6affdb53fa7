#include "stereo/scenes.h"

#include <cassert>

#include "depth/model_depth.h"

namespace molvex::stereo {

std::optional<SceneKind> SceneNamed(std::string_view name) {
    if (name == "torus") return SceneKind::kTorus;
    if (name == "sphere") return SceneKind::kSphere;
    if (name == "text") return SceneKind::kText;
    if (name == "model") return SceneKind::kModel;
    return std::nullopt;
}

const char* SceneNames() {
    return "torus, sphere, text or model";
}

image::Image<float> DrawSceneFrame(const Scene& scene, int frame, int threads) {
    assert(scene.frameCount > 0 && frame >= 0 && frame < scene.frameCount);
    // The phase of frame n would be 1, the same picture as frame 0: the loop closes.
    const double phase = static_cast<double>(frame) / scene.frameCount;
    switch (scene.kind) {
        case SceneKind::kTorus:
            return DrawTorus(scene.width, scene.height, phase, threads);
        case SceneKind::kSphere:
            return DrawSphere(scene.width, scene.height, phase, threads);
        case SceneKind::kText:
            return DrawScrollingText(scene.width, scene.height, scene.text, phase, threads,
                                     scene.font);
        case SceneKind::kModel:
            assert(scene.model);
            return depth::DrawTurnedModel(*scene.model, 360 * phase, scene.width, scene.height);
    }
    return {};
}

}  // namespace molvex::stereo
