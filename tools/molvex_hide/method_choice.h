#pragma once
// Which method makes a picture from one depth image.

#include <memory>
#include <string>

#include "image/picture_reader.h"
#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

// The method the options name or imply; else the classic for an indexed depth image
// and the constrained for a grey or colour one, by the file's header. A file whose
// header cannot be read goes to the classic method, whose refusal names the problem
// as the menu's would. Depth drawn from text or a model is continuous.
Method JobMethod(const HideOptions& options, const std::string& depth);

// The same, with the depth image's reader when its header had to be read to choose
// (with wider limits than any method's: see PictureReader::Require), so that the
// method reads on from it instead of opening the file again.
struct MethodChoice {
    Method method = Method::kClassic;
    std::unique_ptr<image::PictureReader> depth;  // none when the options chose, or for a SOURCE
};
MethodChoice ChooseMethod(const HideOptions& options, const std::string& depth);

}  // namespace molvex::cli
