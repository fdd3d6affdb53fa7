/*
 * Sorts operands into text, models and depth map files, and turns the first two into depth. Text
 * is known by its prefix alone; a model needs a fitting file name and contents that do not start
 * as a picture. The choice serves two forms of result: DrawSourceDepth draws the whole picture at
 * once, while OpenDepth hands out rows from stripes. Grey16Of then turns drawn depth into 16-bit
 * samples.
 */
#include "depth/depth_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "depth/model_depth.h"
#include "depth/model_loader.h"
#include "depth/text_depth.h"
#include "image/picture_reader.h"
#include "stereo/depth_stripes.h"

namespace molvex::depth {

namespace {

// A file that cannot be opened leaves got at 0, and a short one gives its true length, so the
// tests know how many bytes of head were really read.
bool StartsAsPicture(const std::string& path) {
    std::array<uint8_t, 8> head{};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = static_cast<size_t>(file.gcount());
    return image::HasPngSignature(head.data(), got) || image::HasPnmSignature(head.data(), got) ||
           (got >= 2 && head[0] == 'B' && head[1] == 'M');
}

std::string TextOf(const std::string& source) {
    return source.substr(std::size(kTextPrefix) - 1);
}

TextSettings TextSettingsOf(const SourceSettings& settings) {
    TextSettings text;
    text.width = settings.width;
    text.height = settings.height;
    text.font = settings.font;
    text.bevel = settings.bevel;
    text.threads = settings.threads;
    return text;
}

}  // namespace

bool IsDepthSource(const std::string& operand) {
    if (operand.starts_with(kTextPrefix)) return true;
    return NamesModelFile(operand) && !StartsAsPicture(operand);
}

image::Image<float> DrawSourceDepth(const std::string& source, const SourceSettings& settings) {
    if (source.starts_with(kTextPrefix)) {
        return DrawTextDepth(TextOf(source), TextSettingsOf(settings));
    }
    // Whatever lacks the prefix goes to the model loader; IsDepthSource is not asked here.
    return DrawModelDepth(LoadModel(source), settings.view, settings.width, settings.height);
}

std::unique_ptr<stereo::DepthRows> OpenDepth(const std::string& operand,
                                             const SourceSettings& settings, stereo::NearEnd near,
                                             image::ReadLimits limits) {
    if (!IsDepthSource(operand)) return stereo::OpenDepthMap(operand, near, limits);
    if (operand.starts_with(kTextPrefix)) {
        return stereo::StripedRows(TextDepthStripes(TextOf(operand), TextSettingsOf(settings)),
                                   settings.threads);
    }
    return stereo::StripedRows(ModelDepthStripes(LoadModel(operand), settings.view, settings.width,
                                                 settings.height, settings.threads),
                               settings.threads);
}

image::Grey16Image Grey16Of(const image::Image<float>& depth) {
    image::Grey16Image grey(depth.Width(), depth.Height(), image::Unfilled{});
    for (size_t i = 0; i < depth.Pixels().size(); ++i) {
        const float z = std::clamp(depth.Pixels()[i], 0.0f, 1.0f);
        // The clamp makes a depth of 1.2 come out as 65535 rather than overflow the cast; 0.5
        // gives 32767.5, which lround takes up to 32768.
        grey.Pixels()[i] = static_cast<uint16_t>(std::lround(z * 65535.0f));
    }
    return grey;
}

}  // namespace molvex::depth
