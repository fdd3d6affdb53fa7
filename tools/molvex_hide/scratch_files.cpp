/*
 * Gives the file layer a name it can open for any path, through symbolic links in one private
 * folder where the path itself will not do. The folder is made when first asked for, so a run with
 * ordinary names only makes none. Its path, its interrupt slot and the links made so far sit in
 * one static owner, which the functions share and whose destructor clears up.
 */
#include "tools/molvex_hide/scratch_files.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "image/image_error.h"
#include "platform/files.h"
#include "tools/common/failure.h"

namespace molvex::cli {

namespace {

struct ScratchFolderOwner {
    std::string path;
    int slot = -1;
    std::vector<std::string> links;
    ~ScratchFolderOwner() {
        if (path.empty()) return;
        std::error_code ignored;
        // The folder goes before its slot is given up, so that an interrupt between the two still
        // finds it registered.
        std::filesystem::remove_all(path, ignored);
        image::KeepOnInterrupt(slot);
    }
};

ScratchFolderOwner& Scratch() {
    static ScratchFolderOwner owner;
    return owner;
}

}  // namespace

TempFile TempFileBeside(const std::string& folder, const std::string& prefix,
                        const std::string& reportName) {
    try {
        return TempFile::In(folder, prefix, reportName);
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
}

const std::string& ScratchFolder() {
    ScratchFolderOwner& owner = Scratch();
    if (owner.path.empty()) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::string pattern =
            ((error ? std::filesystem::path("/tmp") : base) / "molvex-hide-XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs a writable copy
        // that ends in a zero.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // Held from before the folder exists until its slot is stored, so that an interrupt cannot
        // fall between and leave the folder behind.
        const image::HeldInterrupts held;
        if (!::mkdtemp(name.data())) {
            Fail(pattern.substr(0, pattern.size() - 6) +
                 ": cannot make a temporary folder: " + std::strerror(errno));
        }
        const int slot = image::RemoveOnInterrupt(name.data(), image::RemovalKind::kFolder);
        // A folder that could not be registered is removed at once, as an interrupt would not
        // clear it away.
        if (slot < 0) {
            ::rmdir(name.data());
            Fail(pattern.substr(0, pattern.size() - 6) +
                 ": cannot make a temporary folder: " + std::strerror(ENAMETOOLONG));
        }
        owner.path = name.data();
        owner.slot = slot;
    }
    return owner.path;
}

std::string FileLayerName(const std::string& path) {
    const bool drive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    if (path.find('\\') == std::string::npos && !drive && !IsNullDeviceName(path)) return path;

    std::error_code error;
    // A relative target would be looked up from the link's own folder, not the current one, so the
    // link needs the absolute path.
    const std::filesystem::path target = std::filesystem::absolute(path, error);
    ScratchFolderOwner& owner = Scratch();
    // Numbered by the links already made, link0 then link1, so that no two share a name.
    const std::string link =
        (std::filesystem::path(ScratchFolder()) / ("link" + std::to_string(owner.links.size())))
            .string();
    const image::HeldInterrupts held;
    std::filesystem::create_symlink(error ? std::filesystem::path(path) : target, link, error);
    if (error) Fail(path + ": cannot open: " + error.message());
    owner.links.push_back(link);
    image::RemoveOnInterrupt(link);
    return link;
}

}  // namespace molvex::cli
