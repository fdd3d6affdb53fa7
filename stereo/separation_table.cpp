#include "stereo/separation_table.h"

#include <cmath>
#include <mutex>

namespace molvex::stereo {

LinkReach ReachOf(double separation) {
    const auto left = static_cast<int32_t>(std::ceil(separation / 2 - 0.5));
    const auto span = static_cast<int32_t>(std::floor(separation + 0.5));
    return {left, span - left};
}

SeparationTable::SeparationTable(const ViewingModel& model, int scale)
    : model_(model), scale_(scale), reach_(static_cast<size_t>(kLevels)) {
    for (int level = 0; level < kLevels; ++level) {
        const double z = static_cast<double>(level) / (kLevels - 1);
        reach_[static_cast<size_t>(level)] = ReachOf(scale * model.Separation(z));
    }
}

std::shared_ptr<const SeparationTable> SharedSeparationTable(const ViewingModel& model, int scale) {
    static std::mutex lock;
    static std::shared_ptr<const SeparationTable> last;
    std::lock_guard<std::mutex> hold(lock);
    if (!last || last->Scale() != scale || last->Model().farSeparation != model.farSeparation ||
        last->Model().depthOfField != model.depthOfField) {
        last = std::make_shared<const SeparationTable>(model, scale);
    }
    return last;
}

}  // namespace molvex::stereo
