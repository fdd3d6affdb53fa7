/*
 * Supplies a picture's rows from the top as separate red, green and blue samples, out of memory, a
 * file decoded row by row, or another source whose rows are kept. Next moves one row down and
 * Rewind goes back to row 0.
 */
#include "stereo/stereogram_rows.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "image/sample_scaling.h"

namespace molvex::stereo {

void ImageRows::Next(RowSamples to) {
    const image::Rgb8* row = picture_.Row(next_++);
    for (int32_t x = 0; x < picture_.Width(); ++x) {
        to.red[x] = row[x].r;
        to.green[x] = row[x].g;
        to.blue[x] = row[x].b;
    }
}

PictureFileRows::PictureFileRows(std::string path, image::ReadLimits limits)
    : path_(std::move(path)), limits_(limits) {
    // With an error code the query does not throw; a path that cannot be examined counts as not
    // rereadable.
    std::error_code error;
    rereadable_ = std::filesystem::is_regular_file(path_, error);
    Rewind();
    width_ = reader_->Info().width;
    height_ = reader_->Info().height;
    samples_.resize(3 * static_cast<size_t>(width_));
}

PictureFileRows::~PictureFileRows() = default;

void PictureFileRows::Rewind() {
    // The old reader is released before the path is opened again, so two are never held at once.
    reader_.reset();
    reader_ = std::make_unique<image::PictureReader>(path_, limits_);
}

void PictureFileRows::Next(RowSamples to) {
    reader_->ReadRow(samples_.data());
    for (int32_t x = 0; x < width_; ++x) {
        const size_t i = 3 * static_cast<size_t>(x);
        to.red[x] = image::Scale16To8(samples_[i]);
        to.green[x] = image::Scale16To8(samples_[i + 1]);
        to.blue[x] = image::Scale16To8(samples_[i + 2]);
    }
}

RememberedRows::RememberedRows(StereogramRows& source)
    : source_(source), kept_(EmptyPlanes(source.Width(), source.Height(), source.Height())) {
    source_.Rewind();
}

void RememberedRows::Next(RowSamples to) {
    const int32_t y = next_++;
    const auto width = static_cast<size_t>(Width());
    // The source is never rewound after construction, so it stands at the first row not yet kept:
    // after rows 0..2 and a rewind, those come from kept_ and row 3 is the source's next.
    if (!kept_.Holds(y)) source_.Next(HoldRow(kept_, y));
    std::copy_n(kept_.Red(y), width, to.red);
    std::copy_n(kept_.Green(y), width, to.green);
    std::copy_n(kept_.Blue(y), width, to.blue);
}

}  // namespace molvex::stereo
