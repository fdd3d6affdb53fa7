// MOLVEX on the real terminal, window and speaker. The command line is ignored.

#include "platform/native/native_platform.h"
#include "ui/program.h"

int main() {
    molvex::NativePlatform platform;
    molvex::ResetProgramState();
    const int exitCode = molvex::RunProgram();
    platform.Finish();
    return exitCode;
}
