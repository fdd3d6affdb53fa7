#pragma once
// The platform of a run with no window, no terminal and no keys: an off-screen
// surface of the mode's size, a console whose text is kept for the error report,
// a keyboard on which nothing is ever pressed (but whose every look can be told),
// and the real clock.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/offscreen_services.h"

namespace molvex::cli {

class BatchServices : public OffscreenServices {
  public:
    // The console's text since the last call, as written.
    std::string TakeConsoleText() { return TakeTranscript(); }

    // Told each time the keyboard is looked at; empty: nothing is told.
    void OnKeyLook(std::function<void()> look) { keyLook_ = std::move(look); }
    bool KeyPressed() override;

    // Clock
    uint64_t Milliseconds() override;
    uint32_t TimeOfDaySeed() override;

  private:
    std::function<void()> keyLook_;
};

}  // namespace molvex::cli
