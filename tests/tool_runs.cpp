/*
 * Turns a program name and its arguments into quoted shell words, runs the result as a child
 * process and collects its exit status and output. RunBuilt passes through ToolCommand and
 * RunCommand, where the shell sends both streams to temporary files that are read back and
 * removed. RunOnTerminal forks without a shell and reads a pseudo-terminal instead, so its err
 * stays empty. The remaining helpers read files and folders or shape text.
 */
#include "tests/tool_runs.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace molvex::test {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
    // opens them again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ToolCommand(const std::string& program, const std::vector<std::string>& arguments) {
    std::string command = Quoted(std::string(MOLVEX_BINARY_DIR "/") + program);
    for (const std::string& argument : arguments) {
        // Appended apart: " " + ... draws a false -Wrestrict from GCC 12.
        command += ' ';
        command += Quoted(argument);
    }
    return command;
}

ToolRun RunCommand(const std::string& command) {
    // A process may run tools from more than one thread.
    static std::atomic<int> runs = 0;
    const std::string stem =
        "molvex-tool-run-" + std::to_string(::getpid()) + "-" + std::to_string(runs++);
    const fs::path out = fs::temp_directory_path() / (stem + ".out");
    const fs::path err = fs::temp_directory_path() / (stem + ".err");
    // The redirections bind to the last command only, so a list such as "a; b" would leave a's
    // output uncaught.
    const std::string redirected =
        command + " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null";
    const int raw = std::system(redirected.c_str());
    ToolRun run;
    // std::system gives a wait status, not an exit code; its own failure, -1, also ends as -1
    // here.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out.string());
    run.err = Slurp(err.string());
    fs::remove(out);
    fs::remove(err);
    return run;
}

std::string WithoutLeakCheck(const std::string& command) {
    // The shell expands the caller's options first; the setting added last overrides an earlier
    // detect_leaks.
    return "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + command;
}

ToolRun RunBuilt(const std::string& program, const std::vector<std::string>& arguments) {
    return RunCommand(ToolCommand(program, arguments));
}

ToolRun RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string path = std::string(MOLVEX_BINARY_DIR "/") + program;
    std::vector<std::string> words = {path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into words, which must not change before execv.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ToolRun run;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) return run;
    if (child == 0) {
        execv(path.c_str(), argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    char chunk[256];
    // Read before waiting, or a child that fills the terminal's buffer would block forever. On
    // Linux the read fails once the child's side closes, which ends the loop too.
    for (ssize_t got; (got = read(terminal, chunk, sizeof chunk)) > 0;) run.out.append(chunk, got);
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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

std::string WithoutLinesHolding(const std::string& text, const std::string& part) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        // A last line without a newline ends at the text's end: in "ab\ncd" the ends are 3 and 5.
        const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        const std::string_view line = std::string_view(text).substr(at, end - at);
        if (line.find(part) == std::string_view::npos) kept += line;
        at = end;
    }
    return kept;
}

std::string Joined(const std::vector<std::string>& arguments) {
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    return shown;
}

}  // namespace molvex::test
