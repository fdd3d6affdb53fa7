#pragma once
// A disk that fills up, for the writers: the write runs in a forked child whose
// files may not grow past a limit, so that a write past it fails as on a full disk.

#include <sys/resource.h>

#include <functional>
#include <string>

namespace molvex::test {

// What write threw in the child: the ImageError's message, or "no error" when it
// returned, or a note of how the child ended otherwise.
std::string ImageErrorUnderFileSizeLimit(rlim_t bytes, const std::function<void()>& write);

}  // namespace molvex::test
