// headless_hide DIR KEY...: runs the whole program in-process, with no window and
// no terminal, in the folder DIR, typing the given keys. Each KEY argument is
// typed character by character, except <N>, which is the one key of code N
// (<13> is Enter, <27> Escape). The console as the program left it is printed,
// and the program's exit status is returned. The end-to-end tests compare what
// the real program writes with what this run writes from the same files.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/console.h"
#include "platform/headless.h"
#include "ui/program.h"

namespace {

bool ParseKeyCode(std::string_view argument, int& code) {
    if (argument.size() < 3 || argument.front() != '<' || argument.back() != '>') return false;
    const std::string_view digits = argument.substr(1, argument.size() - 2);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    return error == std::errc{} && end == digits.data() + digits.size() && code >= 0 && code < 256;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: headless_hide DIR KEY...   (<N> types the key of code N)\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "headless_hide: cannot enter %s: %s\n", argv[1],
                     error.message().c_str());
        return 2;
    }
    molvex::HeadlessPlatform platform;
    for (int i = 2; i < argc; ++i) {
        int code = 0;
        if (ParseKeyCode(argv[i], code)) {
            platform.Key(code);
        } else {
            platform.Keys(argv[i]);
        }
    }
    molvex::ResetProgramState();
    const int status = molvex::RunProgram();
    for (int row = 1; row <= molvex::kConsoleRows; ++row) {
        std::printf("%s\n", molvex::Console().RowText(row).c_str());
    }
    return status;
}
