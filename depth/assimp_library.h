#pragma once
// assimp, the reader of 3D model files, loaded the first time a model is read. Linked
// to the program, its tens of thousands of symbols are bound before main on every run
// (some 4 ms of a run that takes tens), though most runs read no model.

#include <string>

struct aiScene;  // assimp's, from <assimp/scene.h>

namespace molvex::depth {

// The few entries of assimp's C interface the model reader uses.
struct AssimpEntries {
    const aiScene* (*importFile)(const char* path, unsigned steps);
    const aiScene* (*importFromMemory)(const char* bytes, unsigned size, unsigned steps,
                                       const char* hint);
    void (*releaseImport)(const aiScene* scene);
    const char* (*errorString)();
    int (*isExtensionSupported)(const char* extension);  // assimp's aiBool
};

// assimp's entries, the library loaded on the first call. Throws ImageError naming
// name (the model asked for) when the library or one of its entries is missing.
const AssimpEntries& LoadedAssimp(const std::string& name);

}  // namespace molvex::depth
