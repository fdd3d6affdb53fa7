#include "depth/child_process_reader.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "image/image_error.h"

namespace molvex::depth {

namespace {

// The child's answer: a kind byte, then for a mesh the number of corners and the
// corners; for a refusal the message's length and its bytes; for want of memory
// nothing. Both ends are the same program on one machine, so the corners go as they
// lie in memory.
enum class Reply : uint8_t { kMesh = 1, kRefusal = 2, kOutOfMemory = 3 };
static_assert(sizeof(Point3) == 12 && std::is_trivially_copyable_v<Point3>);

// A refusal's message is a line; a longer one is not the child's own.
constexpr uint64_t kLongestMessage = 1 << 16;

bool WriteAll(int fd, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// False when the pipe ends first.
bool ReadAll(int fd, void* bytes, size_t size) {
    char* at = static_cast<char*>(bytes);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool SendMesh(int fd, const Mesh& mesh) {
    const Reply kind = Reply::kMesh;
    const uint64_t count = mesh.corners.size();
    return WriteAll(fd, &kind, 1) && WriteAll(fd, &count, sizeof count) &&
           WriteAll(fd, mesh.corners.data(), count * sizeof(Point3));
}

bool SendRefusal(int fd, const std::string& message) {
    const Reply kind = Reply::kRefusal;
    const uint64_t length = message.size();
    return WriteAll(fd, &kind, 1) && WriteAll(fd, &length, sizeof length) &&
           WriteAll(fd, message.data(), message.size());
}

// The child: reads, answers and ends at once, without the exit handlers and buffers
// it shares with the program.
[[noreturn]] void AnswerInChild(int fd, const std::function<Mesh()>& read) {
    bool sent = false;
    try {
        sent = SendMesh(fd, read());
    } catch (const image::ImageError& error) {
        sent = SendRefusal(fd, error.what());
    } catch (const std::bad_alloc&) {
        const Reply kind = Reply::kOutOfMemory;
        sent = WriteAll(fd, &kind, 1);
    }
    ::_exit(sent ? 0 : 1);
}

// What the child sent, when it is whole: a mesh, or an error to throw.
struct Answer {
    Reply kind{};
    Mesh mesh;
    std::string message;
};

std::optional<Answer> TakeAnswer(int fd) {
    Answer answer;
    uint64_t count = 0;
    if (!ReadAll(fd, &answer.kind, 1)) return std::nullopt;
    switch (answer.kind) {
        case Reply::kMesh: {
            if (!ReadAll(fd, &count, sizeof count) || count % 3 != 0) return std::nullopt;
            // Taken a block at a time, so a count the child did not send asks for no
            // more memory than the corners that came.
            constexpr uint64_t kBlock = uint64_t{1} << 16;
            std::vector<Point3>& corners = answer.mesh.corners;
            while (corners.size() < count) {
                const size_t at = corners.size();
                corners.resize(at + std::min(kBlock, count - at));
                if (!ReadAll(fd, corners.data() + at, (corners.size() - at) * sizeof(Point3))) {
                    return std::nullopt;
                }
            }
            break;
        }
        case Reply::kRefusal:
            if (!ReadAll(fd, &count, sizeof count) || count > kLongestMessage) return std::nullopt;
            answer.message.resize(count);
            if (!ReadAll(fd, answer.message.data(), count)) return std::nullopt;
            break;
        case Reply::kOutOfMemory:
            break;
        default:
            return std::nullopt;
    }
    char more = 0;
    if (ReadAll(fd, &more, 1)) return std::nullopt;  // more than one answer
    return answer;
}

// True when the child ended by its own exit with status 0. A program that leaves its
// children to the system (SIGCHLD ignored) cannot be told how it ended; the whole
// answer is trusted there.
bool EndedWell(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno == EINTR) continue;
        return errno == ECHILD;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

Mesh ReadInChildProcess(const std::function<Mesh()>& read, const std::string& name) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        image::FailImage(name, std::string("cannot read the model: ") + std::strerror(errno));
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        image::FailImage(name, std::string("cannot read the model: ") + std::strerror(error));
    }
    if (child == 0) {
        ::close(ends[0]);
        AnswerInChild(ends[1], read);
    }
    ::close(ends[1]);
    std::optional<Answer> answer = TakeAnswer(ends[0]);
    ::close(ends[0]);
    const bool endedWell = EndedWell(child);
    if (!answer || !endedWell) {
        image::FailImage(name, "cannot read the model: assimp's reader crashed on it");
    }
    if (answer->kind == Reply::kRefusal) throw image::ImageError(answer->message);
    if (answer->kind == Reply::kOutOfMemory) throw std::bad_alloc();
    return std::move(answer->mesh);
}

}  // namespace molvex::depth
