/*
 * Points the global services at this object while it lives and nulls every pointer afterwards, so
 * none dangles.
 */
#include "platform/offscreen_services.h"

namespace molvex {

OffscreenServices::OffscreenServices() {
    InstallServices(ServicesOf(*this, &breakPending_));
}

OffscreenServices::~OffscreenServices() {
    InstallServices(Services{});
}

std::string OffscreenServices::TakeTranscript() {
    std::string text;
    text.swap(transcript_);
    return text;
}

}  // namespace molvex
