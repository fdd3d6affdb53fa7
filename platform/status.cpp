/*
 * Sends the line to whichever of the two presenters is installed, skipping a null one.
 */
#include "platform/status.h"

#include "platform/services.h"

namespace molvex {

void ShowStatus(std::string_view line) {
    if (SurfacePresenter* surface = Platform().surface) surface->Status(line);
    if (ConsolePresenter* console = Platform().console) console->Status(line);
}

}  // namespace molvex
