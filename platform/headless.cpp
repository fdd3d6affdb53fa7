#include "platform/headless.h"

namespace molvex {

namespace {
// A program that polls for keys with none left to come would spin for ever; after
// this much fake time without a key it is ended as if the input had closed.
constexpr uint64_t kIdleLimitMs = 10ull * 60 * 1000;
}  // namespace

HeadlessPlatform::HeadlessPlatform(uint32_t seed) : seed_(seed) {}

HeadlessPlatform& HeadlessPlatform::Keys(std::string_view keys) {
    for (char c : keys) keys_.push_back({static_cast<unsigned char>(c), false});
    return *this;
}

HeadlessPlatform& HeadlessPlatform::Key(int code) {
    keys_.push_back({code, false});
    return *this;
}

HeadlessPlatform& HeadlessPlatform::TypedAhead(int code) {
    keys_.push_back({code, true});
    return *this;
}

HeadlessPlatform& HeadlessPlatform::Line(std::string_view text) {
    Keys(text);
    return Key(13);
}

bool HeadlessPlatform::Open(int, int) {
    open_ = true;
    return window_;
}

void HeadlessPlatform::SetPaletteEntry(int, Rgb6) {
    ++paletteCalls_;
}

void HeadlessPlatform::Present(const Framebuffer&) {
    ++frames_;
}

void HeadlessPlatform::Close() {
    open_ = false;
}

int HeadlessPlatform::ReadKey() {
    if (recordScreens_) screens_.push_back(Console());
    if (keys_.empty()) return kControlBreakKey;
    int code = keys_.front().code;
    keys_.pop_front();
    idleSince_ = now_;
    return code;
}

bool HeadlessPlatform::KeyPressed() {
    if (!keys_.empty() && keys_.front().typedAhead) return true;
    // Nothing typed ahead for a long (fake) time: let the poll take the next key, or
    // with none left the read that follows ends the run.
    return now_ - idleSince_ > kIdleLimitMs;
}

void HeadlessPlatform::Delay(int milliseconds) {
    if (milliseconds > 0) now_ += static_cast<uint64_t>(milliseconds);
}

void HeadlessPlatform::Status(std::string_view line) {
    if (statusLines_.empty() || statusLines_.back() != line) statusLines_.emplace_back(line);
}

void HeadlessPlatform::SoundOn(int) {
    ++tones_;
}

}  // namespace molvex
