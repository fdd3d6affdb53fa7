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

namespace {

double PhaseOf(const Scene& scene, int frame) {
    assert(scene.frameCount > 0 && frame >= 0 && frame < scene.frameCount);
    // The phase of frame n would be 1, the same picture as frame 0: the loop closes.
    return static_cast<double>(frame) / scene.frameCount;
}

// A frame drawn whole, handed on a row at a time.
class DrawnRows : public DepthRows {
  public:
    explicit DrawnRows(image::Image<float> depth) : depth_(std::move(depth)), rows_(depth_) {}
    int32_t Width() const override { return depth_.Width(); }
    int32_t Height() const override { return depth_.Height(); }
    void Read(float* z) override { rows_.Read(z); }

  private:
    image::Image<float> depth_;
    DepthImageRows rows_;
};

}  // namespace

bool SceneFrameDrawnWhole(const Scene& scene) {
    return scene.kind != SceneKind::kSphere;
}

std::unique_ptr<DepthRows> SceneFrameRows(const Scene& scene, int frame, int threads) {
    if (!SceneFrameDrawnWhole(scene)) {
        return SphereRows(scene.width, scene.height, PhaseOf(scene, frame));
    }
    return std::make_unique<DrawnRows>(DrawSceneFrame(scene, frame, threads));
}

image::Image<float> DrawSceneFrame(const Scene& scene, int frame, int threads) {
    const double phase = PhaseOf(scene, frame);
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
