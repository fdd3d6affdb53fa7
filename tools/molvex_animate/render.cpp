#include "tools/molvex_animate/render.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "image/gif_writer.h"
#include "image/image_error.h"
#include "image/picture_writers.h"
#include "image/temp_files.h"
#include "stereo/frames.h"
#include "tools/molvex_animate/nearest_colour.h"

namespace molvex::animate {

int DelayCentiseconds(int fps) {
    return std::max(1, static_cast<int>(std::lround(100.0 / fps)));
}

void RenderGif(const FrameMaker& maker, const RenderPlan& plan) {
    const image::Palette& palette = maker.Pattern().palette;
    // Oversampled frames come in full colour; the GIF holds the palette's indices.
    const std::optional<NearestColour> nearest =
        maker.Oversampled() ? std::optional<NearestColour>(palette) : std::nullopt;
    image::WriteAtomically(plan.output, [&](const std::string& temporary) {
        image::GifWriter gif(temporary, plan.width, plan.height, palette,
                             DelayCentiseconds(plan.fps));
        stereo::MakeFramesInOrder(
            plan.span, plan.threads,
            [&](int frame) {
                stereo::Stereogram picture = maker.Make(frame);
                if (nearest) {
                    picture.indexed.indices = nearest->Indices(picture.colour);
                    picture.colour = {};
                }
                return picture;
            },
            [&](int frame, stereo::Stereogram& picture) {
                gif.AddFrame(picture.indexed.indices);
                plan.frameWritten(frame);
            });
        gif.Finish();
    });
}

void RenderFolder(const FrameMaker& maker, const RenderPlan& plan) {
    std::error_code error;
    std::filesystem::create_directories(plan.output, error);
    if (error) image::FailImage(plan.output, "cannot make the folder: " + error.message());
    const bool png = plan.format == FrameFormat::kPng;
    stereo::MakeFramesInOrder(
        plan.span, plan.threads, [&](int frame) { return maker.Make(frame); },
        [&](int frame, stereo::Stereogram& picture) {
            const std::string path = (std::filesystem::path(plan.output) /
                                      stereo::FrameFileName(frame, png ? "png" : "bmp"))
                                         .string();
            image::WriteAtomically(path, [&](const std::string& temporary) {
                const bool indexed = !picture.indexed.indices.Empty();
                if (png && indexed) image::WritePng(temporary, picture.indexed);
                if (png && !indexed) image::WritePng(temporary, picture.colour);
                if (!png && indexed) image::WriteBmp(temporary, picture.indexed);
                if (!png && !indexed) image::WriteBmp(temporary, picture.colour);
            });
            plan.frameWritten(frame);
        });
}

}  // namespace molvex::animate
