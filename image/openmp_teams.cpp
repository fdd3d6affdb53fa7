#include "image/openmp_teams.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace molvex::image {

namespace {

bool Limited(int resource) {
    rlimit limit{};
    return ::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// The process's threads as the kernel lists them.
int ThreadsListed() {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator entry("/proc/self/task", error), end;
         !error && entry != end; entry.increment(error)) {
        ++count;
    }
    return count;
}

// A thread that was joined still counts against the limit on processes until the
// kernel has released it, which it does after the join returns; it is listed until
// then. Waits for that, for a few milliseconds at most.
void AwaitRelease(int threads) {
    for (int wait = 0; wait < 50 && ThreadsListed() > threads; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void HoldOpenMpTeamsToStartableThreads() {
    if (!Limited(RLIMIT_NPROC) && !Limited(RLIMIT_AS)) return;
    // Looked up rather than linked: the runtime comes with libimagequant, and a
    // build without OpenMP has none to hold.
    using MaxThreads = int (*)();
    using SetThreads = void (*)(int);
    const auto most = reinterpret_cast<MaxThreads>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
    const auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (!most || !set) return;
    const int wanted = most();
    const int before = ThreadsListed();
    // Each thread tried lives until all are, so that together they take what the
    // team would.
    std::vector<std::thread> tried;
    std::mutex hold;
    std::unique_lock<std::mutex> held(hold);
    for (int k = 1; k < wanted; ++k) {
        try {
            tried.emplace_back([&hold] { std::lock_guard<std::mutex> wait(hold); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    held.unlock();
    for (std::thread& thread : tried) thread.join();
    AwaitRelease(before);
    set(static_cast<int>(tried.size()) + 1);
}

}  // namespace molvex::image
