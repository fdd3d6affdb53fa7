/*
 * Loads a colour map's text from a path into memory, a chunk at a time up to the cap, and hands it
 * to ReadColourMap to parse. A failure to open or read goes to FailImage with the system's reason.
 */
#include "image/colour_map_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "image/image_error.h"

namespace molvex::image {

namespace {

// A colour map is a few kilobytes; the program looks no further than this.
constexpr size_t kMostTextBytes = 16 * 1024 * 1024;
constexpr size_t kChunkBytes = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

ColourMap ReadColourMapFile(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) FailImage(path, std::string("cannot open: ") + std::strerror(errno));
    std::string text;
    while (text.size() < kMostTextBytes) {
        // The text grows by a chunk and is cut back to what fread gave, so it holds only bytes
        // really read. End of file and a read error both end the loop with nothing read, so ferror
        // tells them apart afterwards.
        const size_t at = text.size();
        text.resize(std::min(at + kChunkBytes, kMostTextBytes));
        const size_t got = std::fread(text.data() + at, 1, text.size() - at, file.get());
        text.resize(at + got);
        if (got == 0) break;
    }
    if (std::ferror(file.get()))
        FailImage(path, std::string("cannot read: ") + std::strerror(errno));
    return ReadColourMap(text);
}

std::string MalformedColourMapMessage(const std::string& path) {
    return path + ": text that is not a number";
}

}  // namespace molvex::image
