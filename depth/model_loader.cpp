#include "depth/model_loader.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>

#include "depth/address_space_budget.h"
#include "depth/assimp_library.h"
#include "depth/child_process_reader.h"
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
[[noreturn]] void FailRead(const std::string& name, const AssimpEntries& assimp) {
    const char* given = assimp.errorString();
    const std::string reason = given ? given : "";
    if (reason == "std::bad_alloc") {
        image::FailImage(name, "cannot read the model: it asks for more memory than it can fill");
    }
    image::FailImage(name, "cannot read the model" + (reason.empty() ? "" : ": " + reason));
}

// The extensions of the pictures the toolkit reads, none of them a model format of
// assimp's: every depth map so named is told from a model without loading assimp.
constexpr std::array<std::string_view, 10> kPictureExtensions{
    ".bmp", ".jpeg", ".jpg", ".pam", ".pbm", ".pgm", ".png", ".pnm", ".ppm", ".webp"};

bool NamesPicture(std::string extension) {
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), extension) !=
           kPictureExtensions.end();
}

}  // namespace

bool NamesModelFile(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() < 2) return false;
    if (NamesPicture(extension)) return false;
    return LoadedAssimp(path).isExtensionSupported(extension.c_str()) != 0;
}

namespace {

// A scene read by assimp, released through it.
struct SceneRelease {
    void (*release)(const aiScene*);
    void operator()(const aiScene* scene) const { release(scene); }
};
using Scene = std::unique_ptr<const aiScene, SceneRelease>;

// "ply" for "shark.PLY".
std::string ExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string().substr(1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The triangles of the scene import makes, read in a child process under the budget
// for a file of fileSize bytes.
Mesh ImportTriangles(const AssimpEntries& assimp, uint64_t fileSize, const std::string& name,
                     const std::function<const aiScene*()>& import) {
    return ReadInChildProcess(
        [&] {
            const AddressSpaceBudget budget(ReadingBudget(fileSize));
            const Scene scene(import(), {assimp.releaseImport});
            if (!scene) FailRead(name, assimp);
            return TrianglesOf(scene.get(), name);
        },
        name);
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
    const AssimpEntries& assimp = LoadedAssimp(path);
    return ImportTriangles(assimp, size, path,
                           [&] { return assimp.importFile(path.c_str(), kImportSteps); });
}

Mesh LoadModelFromMemory(const void* bytes, size_t size, const std::string& hint,
                         const std::string& name) {
    const std::string_view text(static_cast<const char*>(bytes), size);
    const ModelFormat format{hint};
    RefuseHostileHeader(text.substr(0, kModelHeadBytes), size, format, name);
    if (IsTextModel(text.substr(0, kModelHeadBytes), format)) RefuseOverlongNumbers(text, name);
    // assimp's interface counts the bytes in 32 bits, and stops the process on none.
    if (size == 0) image::FailImage(name, "cannot read the model: the file is empty");
    if (size > std::numeric_limits<unsigned>::max())
        image::FailImage(name, "the model is too large");
    const AssimpEntries& assimp = LoadedAssimp(name);
    return ImportTriangles(assimp, size, name, [&] {
        return assimp.importFromMemory(static_cast<const char*>(bytes), static_cast<unsigned>(size),
                                       kImportSteps, hint.c_str());
    });
}

}  // namespace molvex::depth
