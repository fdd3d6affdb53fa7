/*
 * Keeps one table of service pointers; the objects must outlive their installation.
 */
#include "platform/services.h"

namespace molvex {

namespace {
Services installed;
}

Services& Platform() {
    return installed;
}

void InstallServices(const Services& services) {
    installed = services;
}

}  // namespace molvex
