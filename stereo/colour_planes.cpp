/*
 * Stores picture rows in three parallel byte arrays, with a slot table giving each picture row its
 * place in them. Rows are appended as they are first asked for and closed up when some are
 * dropped, so the arrays' length always tells the next free slot. A window slides by alternating
 * the two, taking rows from top to bottom.
 */
#include "stereo/colour_planes.h"

#include <algorithm>
#include <cstring>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

ColourPlanes EmptyPlanes(int32_t width, int32_t height, int32_t rows) {
    ColourPlanes planes;
    planes.width = width;
    planes.height = height;
    planes.slot.assign(static_cast<size_t>(height), -1);
    // Reserved up front so that holding up to this many rows never reallocates, which would
    // invalidate pointers HoldRow gave out earlier.
    const size_t room = static_cast<size_t>(rows) * static_cast<size_t>(width);
    planes.red.reserve(room);
    planes.green.reserve(room);
    planes.blue.reserve(room);
    return planes;
}

RowSamples HoldRow(ColourPlanes& planes, int32_t y) {
    int32_t& slot = planes.slot[static_cast<size_t>(y)];
    if (slot < 0) {
        // The next slot is the number of rows held: with width 100 and 300 samples, slot 3, at
        // offset 300.
        slot = static_cast<int32_t>(planes.red.size() / static_cast<size_t>(planes.width));
        const size_t size = planes.red.size() + static_cast<size_t>(planes.width);
        planes.red.resize(size);
        planes.green.resize(size);
        planes.blue.resize(size);
    }
    const size_t offset = static_cast<size_t>(slot) * static_cast<size_t>(planes.width);
    return {planes.red.data() + offset, planes.green.data() + offset, planes.blue.data() + offset};
}

void KeepRows(ColourPlanes& planes, int32_t first, int32_t end) {
    const auto width = static_cast<size_t>(planes.width);
    int32_t kept = 0;
    // Slots of rows first..end-1 are in row order (rows are held top to bottom), so
    // moving each to the front never overwrites one still to move.
    for (int32_t y = 0; y < planes.height; ++y) {
        int32_t& slot = planes.slot[static_cast<size_t>(y)];
        if (slot < 0) continue;
        if (y < first || y >= end) {
            slot = -1;
            continue;
        }
        if (slot != kept) {
            for (std::vector<uint8_t>* plane : {&planes.red, &planes.green, &planes.blue}) {
                std::memmove(plane->data() + kept * width, plane->data() + slot * width, width);
            }
        }
        slot = kept++;
    }
    // With rows 4, 5, 6 in slots 0, 1, 2, keeping 5 to 6 moves them to slots 0 and 1. Shrinking
    // leaves the capacity for later rows.
    const size_t size = static_cast<size_t>(kept) * width;
    planes.red.resize(size);
    planes.green.resize(size);
    planes.blue.resize(size);
}

ColourPlanes SplitPlanes(const image::RgbImage& picture, int threads) {
    ColourPlanes planes = EmptyPlanes(picture.Width(), picture.Height(), picture.Height());
    // Every row takes its slot here, on one thread, because resizing the arrays inside the
    // parallel loop would race; there HoldRow only looks slots up.
    for (int32_t y = 0; y < picture.Height(); ++y) HoldRow(planes, y);
    ForEachRow(planes.height, threads, [&](int32_t y, int) {
        const RowSamples out = HoldRow(planes, y);
        const image::Rgb8* row = picture.Row(y);
        for (int32_t x = 0; x < planes.width; ++x) {
            out.red[x] = row[x].r;
            out.green[x] = row[x].g;
            out.blue[x] = row[x].b;
        }
    });
    return planes;
}

}  // namespace molvex::stereo
