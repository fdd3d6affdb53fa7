#pragma once
#include <string>

namespace molvex {

void HideImage(const std::string& inputName, const std::string& patternName,
               const std::string& outputName);
void StampCaption();
void DrawGuideMarks();

}  // namespace molvex
