#pragma once
// The built tools as a user runs them: a child process with arguments, its exit
// status and what it printed; and the files it leaves behind.

#include <filesystem>
#include <string>
#include <vector>

namespace molvex::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The text as one word of a shell command, whatever it holds.
std::string Quoted(const std::string& text);

// A program built beside the tests and its arguments, as a shell command.
std::string ToolCommand(const std::string& program, const std::vector<std::string>& arguments);

// Runs a shell command in the current folder with nothing on its input. What it
// prints is kept in files outside that folder, named for this process, so that test
// processes run side by side keep apart and the folder holds only what the run wrote.
ToolRun RunCommand(const std::string& command);

// The command with LeakSanitizer's check at exit turned off, in a sanitizer build: it
// needs a thread of its own and no tracer, so it cannot work under strace or a limit
// on processes. Elsewhere the setting is ignored.
std::string WithoutLeakCheck(const std::string& command);

// Runs a program built beside the tests (molvex-hide, molvex-decode, ...).
ToolRun RunBuilt(const std::string& program, const std::vector<std::string>& arguments);

// Runs a program built beside the tests with a pseudo-terminal as its standard
// input, output and error: out holds everything the terminal was sent, with its
// line ends as the terminal sends them (CR LF).
ToolRun RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments);

// The whole file, or empty when it cannot be read.
std::string Slurp(const std::string& name);

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::filesystem::path& folder);

// The text without the lines that hold part.
std::string WithoutLinesHolding(const std::string& text, const std::string& part);

// The arguments one after another, each followed by a blank: for a trace.
std::string Joined(const std::vector<std::string>& arguments);

}  // namespace molvex::test
