#pragma once
// Every way the program ends goes through here, so that the platform can
// restore the terminal and the exit status comes from one place.

#include <string_view>

namespace molvex {

// Thrown to unwind to the program entry, which returns exitCode.
struct ProgramEnd {
    int exitCode;
};

// DOS and run-time error numbers used in the error report.
namespace dos {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInvalidAccess = 12;
constexpr int kDiskReadError = 100;   // a read of fewer bytes than asked
constexpr int kDiskWriteError = 101;  // a write of fewer bytes than asked, or a failed flush
constexpr int kInvalidNumericFormat = 106;
}  // namespace dos

// Ends the program with no message.
[[noreturn]] void EndProgram(int exitCode);

// Writes "Runtime error <code> at <where>." on the console and ends with code.
[[noreturn]] void RuntimeError(int code, std::string_view where);

// Writes "^C" and a line end and ends with 255.
[[noreturn]] void ControlBreak();

// A drawing call while no graphics mode is on.
[[noreturn]] void GraphicsNotInitialized();

// Maps an errno value of a failed open/create/seek/close to a DOS error number.
int DosErrorFromErrno(int err);

}  // namespace molvex
