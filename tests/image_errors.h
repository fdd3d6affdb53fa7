#pragma once
// What a call into the toolkit refuses with.

#include <functional>
#include <string>

namespace molvex::test {

// The message of the ImageError the call throws; when it throws none, a test failure
// and an empty message. Any other exception goes on to the test.
std::string ImageErrorOf(const std::function<void()>& call);

}  // namespace molvex::test
