#pragma once
// The platform of a run with no window, no terminal and no keys: an off-screen
// surface of the mode's size, a console whose text is kept for the error report,
// a keyboard on which nothing is ever pressed, and the real clock.

#include <cstdint>
#include <string>

#include "platform/offscreen_services.h"

namespace molvex::cli {

class BatchServices : public OffscreenServices {
  public:
    // The console's text since the last call, as written.
    std::string TakeConsoleText() { return TakeTranscript(); }

    // Clock
    uint64_t Milliseconds() override;
    uint32_t TimeOfDaySeed() override;
};

}  // namespace molvex::cli
