/*
 * Joins views of a picture side by side, or one after another as an animation. The animation
 * renders a view for each eye position, reduces them together to one palette, then writes them
 * there and back, so a view shown twice is rendered once.
 */
#include "stereo/stereo_pair.h"

#include <algorithm>
#include <stdexcept>

#include "image/colour_reduction.h"
#include "image/gif_writer.h"

namespace molvex::stereo {

image::RgbImage SideBySide(const image::RgbImage& first, const image::RgbImage& second) {
    // The copies below take both sizes from the first picture, so a smaller second would be read
    // past its end.
    if (first.Width() != second.Width() || first.Height() != second.Height())
        throw std::invalid_argument("the two views differ in size");
    const int32_t width = first.Width();
    image::RgbImage both(2 * width, first.Height(), image::Unfilled{});
    for (int32_t y = 0; y < first.Height(); ++y) {
        std::copy_n(first.Row(y), width, both.Row(y));
        std::copy_n(second.Row(y), width, both.Row(y) + width);
    }
    return both;
}

std::vector<ViewPoint> WiggleViewPoints(int frames) {
    std::vector<ViewPoint> points(frames);
    // Three frames give -0.5, 0 and 0.5; a single frame would divide by zero.
    for (int i = 0; i < frames; ++i)
        points[i].position = -0.5 + static_cast<double>(i) / (frames - 1);
    return points;
}

std::vector<int> WiggleOrder(int frames) {
    std::vector<int> order;
    for (int i = 0; i < frames; ++i) order.push_back(i);
    // The way back leaves out both ends: four frames give 0 1 2 3 2 1, and the loop resumes at 0.
    for (int i = frames - 2; i > 0; --i) order.push_back(i);
    return order;
}

void WriteWiggleGif(const std::string& path, const image::RgbImage& picture,
                    const image::Image<float>& depth, const ViewingModel& model, int frames,
                    int delayCentiseconds, int threads) {
    const int32_t width = picture.Width(), height = picture.Height();
    // The frames stacked as one picture, so that one palette is chosen for all of them
    // and a colour means the same in every frame.
    image::RgbImage stacked(width, height * frames, image::Unfilled{});
    const std::vector<ViewPoint> points = WiggleViewPoints(frames);
    for (int i = 0; i < frames; ++i) {
        const image::RgbImage view = RenderView(picture, depth, model, points[i], threads);
        std::copy(view.Pixels().begin(), view.Pixels().end(), stacked.Row(i * height));
    }
    const image::IndexedImage reduced = image::ReduceColours(stacked.View(), path);
    image::GifWriter gif(path, width, height, reduced.palette, delayCentiseconds);
    image::Image<uint8_t> frame(width, height);
    for (int index : WiggleOrder(frames)) {
        // View index begins at row index * height of the stack. One run copies all its rows, which
        // relies on rows lying without gaps in both images.
        std::copy_n(reduced.indices.Row(index * height), static_cast<size_t>(width) * height,
                    frame.Row(0));
        gif.AddFrame(frame);
    }
    gif.Finish();
}

}  // namespace molvex::stereo
