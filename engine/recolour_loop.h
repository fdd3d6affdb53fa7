#pragma once

namespace molvex {

void RecolourLoop();
void Beep();

}  // namespace molvex
