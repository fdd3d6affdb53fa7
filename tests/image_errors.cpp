/*
 * Turns an expected exception into text to compare; lacking one, it records a non-fatal failure
 * and still returns.
 */
#include "tests/image_errors.h"

#include <gtest/gtest.h>

#include "image/image_error.h"

namespace molvex::test {

std::string ImageErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const image::ImageError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no ImageError";
    return {};
}

}  // namespace molvex::test
