#include "depth/model_loader.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "depth/address_space_budget.h"
#include "depth/model_header_checks.h"
#include "image/image_error.h"

namespace molvex::depth {

namespace {

// Every node's transform applied to its meshes; the check of the structure catches
// indices past the vertices of a hostile file before they are read. Polygons are cut
// into triangles here, not by assimp's own step, which aborts the program on some
// malformed faces (a PLY face of fewer corners than it counts).
constexpr unsigned kImportSteps = aiProcess_PreTransformVertices | aiProcess_ValidateDataStructure;

Mesh TrianglesOf(const aiScene* scene, const std::string& name) {
    Mesh mesh;
    size_t corners = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f) {
            const unsigned count = scene->mMeshes[m]->mFaces[f].mNumIndices;
            if (count >= 3) corners += 3 * (count - 2);
        }
    }
    mesh.corners.reserve(corners);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* part = scene->mMeshes[m];
        for (unsigned f = 0; f < part->mNumFaces; ++f) {
            const aiFace& face = part->mFaces[f];
            // A polygon as a fan of triangles about its first corner; points and lines
            // draw nothing.
            for (unsigned fan = 1; fan + 1 < face.mNumIndices; ++fan) {
                const unsigned indices[3] = {face.mIndices[0], face.mIndices[fan],
                                             face.mIndices[fan + 1]};
                Point3 corners[3];
                bool finite = true;
                for (unsigned c = 0; c < 3; ++c) {
                    if (indices[c] >= part->mNumVertices)
                        image::FailImage(name, "a face names a missing vertex");
                    const aiVector3D& v = part->mVertices[indices[c]];
                    corners[c] = {v.x, v.y, v.z};
                    finite =
                        finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
                }
                // A corner at infinity has no place in the picture; its triangle is
                // left out.
                if (finite) mesh.corners.insert(mesh.corners.end(), corners, corners + 3);
            }
        }
    }
    if (mesh.corners.empty()) image::FailImage(name, "the model has no triangles");
    return mesh;
}

// What a reader may map beyond what the process holds: a model takes a few times its
// file's size in assimp's structures; a gigabyte more leaves room for small files.
constexpr uint64_t kBudgetBase = uint64_t{1} << 30;
constexpr uint64_t kBudgetPerFileByte = 32;

uint64_t ReadingBudget(uint64_t fileSize) {
    return kBudgetBase + kBudgetPerFileByte * fileSize;
}

// assimp passes on the reasons its readers give; running out of memory (or of the
// budget) comes as the exception's own name.
[[noreturn]] void FailRead(const std::string& name, const Assimp::Importer& importer) {
    const std::string reason = importer.GetErrorString();
    if (reason == "std::bad_alloc") {
        image::FailImage(name, "cannot read the model: it asks for more memory than it can fill");
    }
    image::FailImage(name, "cannot read the model" + (reason.empty() ? "" : ": " + reason));
}

}  // namespace

bool NamesModelFile(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() < 2) return false;
    const Assimp::Importer importer;
    return importer.IsExtensionSupported(extension);
}

namespace {

// "ply" for "shark.PLY".
std::string ExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string().substr(1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

Mesh LoadModel(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        image::FailImage(path, "cannot open: it is a folder");
    if (!std::ifstream(path, std::ios::binary)) {
        image::FailImage(path, std::string("cannot open: ") + std::strerror(errno));
    }
    uint64_t size = std::filesystem::file_size(path, error);
    if (error) size = 0;
    {
        std::ifstream file(path, std::ios::binary);
        std::string head(kModelHeadBytes, '\0');
        file.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<size_t>(file.gcount()));
        const ModelFormat format{NamesModelFile(path) ? ExtensionOf(path) : ""};
        RefuseHostileHeader(head, size, format, path);
        if (IsTextModel(head, format)) {
            // Text models are read whole for the check: a number may span any split.
            file.clear();
            file.seekg(0);
            const std::string text{std::istreambuf_iterator<char>(file), {}};
            RefuseOverlongNumbers(text, path);
        }
    }
    const AddressSpaceBudget budget(ReadingBudget(size));
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, kImportSteps);
    if (!scene) FailRead(path, importer);
    return TrianglesOf(scene, path);
}

Mesh LoadModelFromMemory(const void* bytes, size_t size, const std::string& hint,
                         const std::string& name) {
    const std::string_view text(static_cast<const char*>(bytes), size);
    const ModelFormat format{hint};
    RefuseHostileHeader(text.substr(0, kModelHeadBytes), size, format, name);
    if (IsTextModel(text.substr(0, kModelHeadBytes), format)) RefuseOverlongNumbers(text, name);
    const AddressSpaceBudget budget(ReadingBudget(size));
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(bytes, size, kImportSteps, hint.c_str());
    if (!scene) FailRead(name, importer);
    return TrianglesOf(scene, name);
}

}  // namespace molvex::depth
