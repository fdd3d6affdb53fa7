#pragma once
// Built-in moving scenes, drawn as smooth depth at any size: z in 0..1, 1 nearest,
// 0 the far plane behind everything. Frame i of a sequence of n is a pure function
// of the scene, i, n and the size, so any part of a sequence can be drawn alone and
// matches the same frames of the whole; the last frame leads back into the first.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "depth/mesh.h"
#include "image/image.h"
#include "stereo/depth_rows.h"
#include "stereo/depth_stripes.h"

namespace molvex::stereo {

enum class SceneKind { kTorus, kSphere, kText, kModel };

// "torus", "sphere", "text" or "model".
std::optional<SceneKind> SceneNamed(std::string_view name);
// The names, for messages: "torus, sphere, text or model".
const char* SceneNames();

struct Scene {
    SceneKind kind = SceneKind::kTorus;
    int32_t width = 640;
    int32_t height = 480;
    int frameCount = 36;
    std::string text = "MOLVEX";  // the message of the text scene
    std::string font;             // its font, a file or fontconfig name; empty: the default
    std::shared_ptr<const depth::Mesh> model;  // the model scene's model
};

// Rows in a stripe of a scene's frame: a few rows of any width, drawn at once.
constexpr int32_t kSceneStripeRows = 16;

// Frame 0 <= frame < scene.frameCount of the scene, width x height depths. The model
// scene turns its model about the vertical axis once over the loop: at phase p the
// camera has gone 360 p degrees round to its right (see depth::DrawTurnedModel). Rows
// are drawn on threads threads (0: every core); the picture is the same for every
// count.
image::Image<float> DrawSceneFrame(const Scene& scene, int frame, int threads = 1);
// The same frame as stripes: what the frame as a whole needs is worked out here (on
// threads threads), the rows are drawn stripe by stripe.
DepthStripes SceneFrameStripes(const Scene& scene, int frame, int threads = 1);
// The same frame's rows as the synthesis reads them, the very depths DrawSceneFrame
// draws, drawn a few stripes ahead of the reader (see StripedDepthRows) by the
// threads that read them; only those stripes are held.
std::unique_ptr<DepthRows> SceneFrameRows(const Scene& scene, int frame, int threads = 1);

// The single scenes at phase 0..1 of their loop. Lengths are in units of half the
// picture's smaller side, with the origin at the picture's centre; the viewer looks
// along -z.

// A torus of ring radius kTorusRing and tube radius kTorusTube about the centre,
// face on at phase 0 (its hole shows the far plane), turned once about a tilted axis
// over the loop. A surface point at height z above the centre is drawn at depth
// 0.5 + 0.5 z / (kTorusRing + kTorusTube).
constexpr double kTorusRing = 0.6;
constexpr double kTorusTube = 0.25;
DepthStripes TorusStripes(int32_t width, int32_t height, double phase);
image::Image<float> DrawTorus(int32_t width, int32_t height, double phase, int threads = 1);

// A ball of radius kBallRadius bouncing up and down, resting kBallFloor above the
// picture's bottom edge at phase 0 and highest, kBallLift higher, at phase 0.5. Its
// rim lies at depth kBallRim and its front point at 1, with a round profile between:
// kBallRim + (1 - kBallRim) sqrt(1 - (d / kBallRadius)^2) at distance d from its
// centre.
constexpr double kBallRadius = 0.4;
constexpr double kBallFloor = 0.05;
constexpr double kBallLift = 0.9;
constexpr double kBallRim = 0.3;
DepthStripes SphereStripes(int32_t width, int32_t height, double phase);
image::Image<float> DrawSphere(int32_t width, int32_t height, double phase, int threads = 1);

// The message in a real font (the default one of text depth maps unless font names
// another), its ink kTextCell picture heights tall and centred vertically,
// scrolling right to left: at phase 0 its ink starts kTextMargin of the width from
// the left edge (or is centred when it fits), and over the loop it moves left by
// its own width plus the picture's width. The letters' tops stand at depth
// kTextRelief, with the rounded bevel of text depth maps; the rest is the far plane.
// Throws ImageError for a font that cannot be found or read.
constexpr double kTextCell = 0.5;
constexpr double kTextMargin = 0.0625;
constexpr double kTextRelief = 0.6;
DepthStripes ScrollingTextStripes(int32_t width, int32_t height, const std::string& text,
                                  double phase, int threads = 1, const std::string& font = {});
image::Image<float> DrawScrollingText(int32_t width, int32_t height, const std::string& text,
                                      double phase, int threads = 1, const std::string& font = {});

}  // namespace molvex::stereo
