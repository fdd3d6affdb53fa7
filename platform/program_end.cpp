/*
 * Turns each way of stopping into a ProgramEnd exception that carries the exit code, after writing
 * and flushing any message; it also folds errno values into DOS error numbers.
 */
#include "platform/program_end.h"

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/services.h"

namespace molvex {

void EndProgram(int exitCode) {
    throw ProgramEnd{exitCode};
}

void RuntimeError(int code, std::string_view where) {
    std::string line = "Runtime error " + std::to_string(code) + " at " + std::string(where) + ".";
    WriteLn(line);
    FlushConsole();
    throw ProgramEnd{code};
}

void ControlBreak() {
    // The cells and the presenter are fed separately here, without WriteLn; the presenter may be
    // null, and then only the cells get the text.
    Console().Put("^C");
    Console().LineEnd();
    if (auto* presenter = Platform().console) {
        presenter->Text("^C");
        presenter->LineEnd();
    }
    FlushConsole();
    throw ProgramEnd{255};
}

void GraphicsNotInitialized() {
    WriteLn("BGI Error: Graphics not initialized (use InitGraph)");
    FlushConsole();
    throw ProgramEnd{1};
}

// Several errno values share one DOS number: ENOTDIR and ELOOP both give 3. Values not listed,
// zero included, give 12, so call it only after a failure.
int DosErrorFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return dos::kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return dos::kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EEXIST:
            return dos::kAccessDenied;
        case EMFILE:
        case ENFILE:
            return dos::kTooManyOpenFiles;
        case EBADF:
            return dos::kInvalidHandle;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return dos::kDiskWriteError;
        case EIO:
            return dos::kDiskReadError;
        default:
            return dos::kInvalidAccess;
    }
}

}  // namespace molvex
