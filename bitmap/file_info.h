/*
 * Declares two display calls; only the first takes a file name.
 */
#pragma once
#include <string>

namespace molvex {

void ShowFileInfo(const std::string& name);
void ShowColorMapValues();

}  // namespace molvex
