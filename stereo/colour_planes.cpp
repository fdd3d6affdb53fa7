#include "stereo/colour_planes.h"

namespace molvex::stereo {

ColourPlanes SplitPlanes(const image::RgbImage& picture) {
    ColourPlanes planes;
    planes.width = picture.Width();
    planes.height = picture.Height();
    const size_t count = picture.Pixels().size();
    planes.red.resize(count);
    planes.green.resize(count);
    planes.blue.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const image::Rgb8 colour = picture.Pixels()[i];
        planes.red[i] = colour.r;
        planes.green[i] = colour.g;
        planes.blue[i] = colour.b;
    }
    return planes;
}

}  // namespace molvex::stereo
