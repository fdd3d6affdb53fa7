/*
 * Resolves a few C functions from a shared library at run time and hands them out as a table of
 * typed pointers. The first LoadedAssimp call runs Load, which opens the library and looks up each
 * symbol through Find. The outcome, good or bad, is kept for later calls, so a recorded failure is
 * thrown again under each caller's own file name and loading is not retried.
 */
#include "depth/assimp_library.h"

#include <assimp/cimport.h>
#include <dlfcn.h>

#include <type_traits>

#include "image/image_error.h"

namespace molvex::depth {

namespace {

// The runtime library the headers were installed with (the build names it).
constexpr const char* kLibrary = MOLVEX_ASSIMP_LIBRARY;

struct Loading {
    AssimpEntries entries{};
    std::string failure;  // empty once every entry is found
};

// The entries' types, checked against assimp's own declarations.
static_assert(std::is_same_v<decltype(&aiImportFile), decltype(AssimpEntries::importFile)>);
static_assert(
    std::is_same_v<decltype(&aiImportFileFromMemory), decltype(AssimpEntries::importFromMemory)>);
static_assert(std::is_same_v<decltype(&aiReleaseImport), decltype(AssimpEntries::releaseImport)>);
static_assert(std::is_same_v<decltype(&aiGetErrorString), decltype(AssimpEntries::errorString)>);
static_assert(std::is_same_v<decltype(&aiIsExtensionSupported),
                             decltype(AssimpEntries::isExtensionSupported)>);

template <typename Entry>
void Find(void* library, const char* symbol, Entry& entry, std::string& failure) {
    // dlsym gives an untyped address and the cast checks nothing; the assertions above make a
    // signature that differs from assimp's fail the build.
    entry = reinterpret_cast<Entry>(::dlsym(library, symbol));
    // Only the first missing symbol is named; later ones leave the message alone.
    if (!entry && failure.empty()) failure = std::string(kLibrary) + " has no " + symbol;
}

Loading Load() {
    Loading loading;
    // Never closed: the scenes it makes are read until the process ends.
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        loading.failure = reason ? reason : std::string(kLibrary) + " cannot be loaded";
        return loading;
    }
    AssimpEntries& entries = loading.entries;
    Find(library, "aiImportFile", entries.importFile, loading.failure);
    Find(library, "aiImportFileFromMemory", entries.importFromMemory, loading.failure);
    Find(library, "aiReleaseImport", entries.releaseImport, loading.failure);
    Find(library, "aiGetErrorString", entries.errorString, loading.failure);
    Find(library, "aiIsExtensionSupported", entries.isExtensionSupported, loading.failure);
    return loading;
}

}  // namespace

const AssimpEntries& LoadedAssimp(const std::string& name) {
    // A local static is initialised once even when several threads arrive together.
    static const Loading loading = Load();
    if (!loading.failure.empty()) {
        image::FailImage(name, "cannot read 3D models: " + loading.failure);
    }
    return loading.entries;
}

}  // namespace molvex::depth
