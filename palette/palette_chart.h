#pragma once

namespace molvex {

void ShowPaletteChart();

}  // namespace molvex
