#include "tests/tool_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace molvex::test {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ToolCommand(const std::string& program, const std::vector<std::string>& arguments) {
    std::string command = Quoted(std::string(MOLVEX_BINARY_DIR "/") + program);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    return command;
}

ToolRun RunCommand(const std::string& command) {
    // A process may run tools from more than one thread.
    static std::atomic<int> runs = 0;
    const std::string stem =
        "molvex-tool-run-" + std::to_string(::getpid()) + "-" + std::to_string(runs++);
    const fs::path out = fs::temp_directory_path() / (stem + ".out");
    const fs::path err = fs::temp_directory_path() / (stem + ".err");
    const std::string redirected =
        command + " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null";
    const int raw = std::system(redirected.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out.string());
    run.err = Slurp(err.string());
    fs::remove(out);
    fs::remove(err);
    return run;
}

std::string WithoutLeakCheck(const std::string& command) {
    return "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + command;
}

ToolRun RunBuilt(const std::string& program, const std::vector<std::string>& arguments) {
    return RunCommand(ToolCommand(program, arguments));
}

std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& arguments) {
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    return shown;
}

}  // namespace molvex::test
