#include "stereo/colour_planes.h"

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

ColourPlanes SplitPlanes(const image::RgbImage& picture, int threads) {
    ColourPlanes planes;
    planes.width = picture.Width();
    planes.height = picture.Height();
    const size_t count = picture.Pixels().size();
    planes.red.resize(count);
    planes.green.resize(count);
    planes.blue.resize(count);
    ForEachRow(planes.height, threads, [&](int32_t y, int) {
        const size_t first = static_cast<size_t>(y) * planes.width;
        const image::Rgb8* row = picture.Row(y);
        for (int32_t x = 0; x < planes.width; ++x) {
            planes.red[first + x] = row[x].r;
            planes.green[first + x] = row[x].g;
            planes.blue[first + x] = row[x].b;
        }
    });
    return planes;
}

}  // namespace molvex::stereo
