/*
 * Runs a write callback in a forked child under a file size limit and carries the outcome back as
 * text through a pipe, so the limit and the ignored signal stay out of the parent. The parent
 * reads to end of file first and only then reaps the child.
 */
#include "tests/file_size_limit.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

#include "image/image_error.h"

namespace molvex::test {

std::string ImageErrorUnderFileSizeLimit(rlim_t bytes, const std::function<void()>& write) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then just fails
        std::string message = "no error";
        try {
            write();
        } catch (const image::ImageError& error) {
            message = error.what();
        } catch (const std::exception& error) {
            message = std::string("not an ImageError: ") + error.what();
        }
        const bool sent = ::write(pipeEnds[1], message.data(), message.size()) ==
                          static_cast<ssize_t>(message.size());
        // _exit skips the exit handlers and buffered output the child inherited from the parent.
        _exit(sent ? 0 : 1);
    }
    // While the parent held this end open, the read loop would never see end of file.
    close(pipeEnds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + message;
    return message;
}

}  // namespace molvex::test
