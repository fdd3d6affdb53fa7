#pragma once
// Which method makes a picture from one depth image.

#include <memory>
#include <optional>
#include <string>

#include "image/picture_reader.h"
#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

// The method --method names; else the classic for an indexed depth image and the
// constrained for a grey or colour one, by the file's header. A file whose header
// cannot be read goes to the classic method, whose refusal names the problem as the
// menu's would. Depth drawn from text or a model is continuous.
Method JobMethod(const HideOptions& options, const std::string& depth);

// The same, with the depth image's reader when its header had to be read to choose
// (with wider limits than any method's: see PictureReader::Require), so that the
// method reads on from it instead of opening the file again.
struct MethodChoice {
    Method method = Method::kClassic;
    std::unique_ptr<image::PictureReader> depth;  // none when the options chose, or for a SOURCE
};
MethodChoice ChooseMethod(const HideOptions& options, const std::string& depth);

// Why the line is bad usage: an option of one method given for a depth image whose
// kind gets the other, named with the --method it needs; or empty. Depth images
// whose header cannot be read are left to their job's own refusal. A single job's
// choice, made already, is taken as it is, so that its file is opened only once.
std::string MethodClash(const CommandLine& line, const MethodChoice* singleJob = nullptr);

}  // namespace molvex::cli
