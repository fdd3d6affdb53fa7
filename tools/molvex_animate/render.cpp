#include "tools/molvex_animate/render.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "image/gif_writer.h"
#include "image/image_error.h"
#include "image/nearest_colour.h"
#include "image/output_file.h"
#include "image/picture_writers.h"
#include "image/temp_files.h"
#include "stereo/frames.h"

namespace molvex::animate {

namespace {

// One frame as a picture file, in the palette it was made in or in full colour.
void WriteFrame(const std::string& path, bool png, const stereo::Stereogram& picture) {
    image::WriteOutput(path, [&](image::ByteSink& sink) {
        const bool indexed = !picture.indexed.indices.Empty();
        if (png && indexed) image::WritePng(sink, picture.indexed);
        if (png && !indexed) image::WritePng(sink, picture.colour);
        if (!png && indexed) image::WriteBmp(sink, picture.indexed);
        if (!png && !indexed) image::WriteBmp(sink, picture.colour);
    });
}

// What the frames being made and waiting may hold together, whatever the core count:
// big frames are made fewer at a time, each on more threads.
constexpr size_t kFramesBudgetBytes = size_t{512} << 20;

// A frame's picture, and its depth when that is held whole, together while it is
// made; depth read a ring of rows at a time counts for nothing beside them.
stereo::FrameFlow FlowFor(const FrameMaker& maker, const RenderPlan& plan) {
    const size_t pixels = static_cast<size_t>(plan.width) * static_cast<size_t>(plan.height);
    const size_t pictureBytes = maker.Oversampled() ? sizeof(image::Rgb8) + 1 : 1;
    const size_t depthBytes = maker.DepthHeldWhole() ? sizeof(float) : 0;
    return stereo::FlowWithin(plan.threads, pixels * (depthBytes + pictureBytes),
                              kFramesBudgetBytes);
}

void MakeFrames(const FrameMaker& maker, const RenderPlan& plan,
                const std::function<stereo::Stereogram(stereo::Stereogram)>& finish,
                const stereo::FrameTaker& take) {
    const stereo::FrameFlow flow = FlowFor(maker, plan);
    stereo::MakeFramesInOrder(
        plan.span, flow.makers,
        [&](int frame) { return finish(maker.Make(frame, flow.threadsPerFrame)); }, take,
        flow.framesAhead);
}

}  // namespace

int DelayCentiseconds(int fps) {
    return std::max(1, static_cast<int>(std::lround(100.0 / fps)));
}

void RenderGif(const FrameMaker& maker, const RenderPlan& plan) {
    const image::Palette& palette = maker.Pattern().palette;
    // Oversampled frames come in full colour; the GIF holds the palette's indices.
    const std::optional<image::NearestColour> nearest =
        maker.Oversampled() ? std::optional<image::NearestColour>(palette) : std::nullopt;
    image::OutputFile output(plan.output);
    image::GifWriter gif(output.Sink(), plan.width, plan.height, palette,
                         DelayCentiseconds(plan.fps));
    MakeFrames(
        maker, plan,
        [&](stereo::Stereogram picture) {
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
    output.Commit();
}

void RenderFolder(const FrameMaker& maker, const RenderPlan& plan) {
    image::MadeFolders folder(plan.output);
    const bool png = plan.format == FrameFormat::kPng;
    MakeFrames(
        maker, plan, [](stereo::Stereogram picture) { return picture; },
        [&](int frame, stereo::Stereogram& picture) {
            const std::string path = (std::filesystem::path(plan.output) /
                                      stereo::FrameFileName(frame, png ? "png" : "bmp"))
                                         .string();
            WriteFrame(path, png, picture);
            plan.frameWritten(frame);
        });
    folder.Keep();
}

void RenderPicture(const FrameMaker& maker, const RenderPlan& plan) {
    WriteFrame(plan.output, plan.format == FrameFormat::kPng, maker.Make(plan.span.first));
}

}  // namespace molvex::animate
