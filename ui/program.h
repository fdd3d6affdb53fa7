#pragma once
#include "platform/services.h"

namespace molvex {

// Clears every global of the program to its state at start.
void ResetProgramState();

// Runs the whole program on the installed services; returns the exit status.
int RunProgram();

}  // namespace molvex
