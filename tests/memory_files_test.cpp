// Files in memory behave as the same operations on a disk file do: what is written,
// with seeks back and past the end, and what is read, sought and measured.

#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

// Writes a header-then-rows file as the hide engine does: rows first, then back to
// the start for the header, then one byte past the end (the gap reads as zeros).
void WriteLikeTheEngine(const std::string& name) {
    ByteFile file;
    file.Create(name);
    const std::vector<uint8_t> rows(70000, 7);  // more than one read buffer
    file.Seek(10);
    file.Write(rows.data(), rows.size());
    file.Seek(0);
    file.Write("HEADER", 6);
    file.Seek(70020);
    file.Write("!", 1);
    EXPECT_EQ(file.Position(), 70021);
    EXPECT_EQ(file.Size(), 70021);
    file.Close();
}

// What reading it gives: a few bytes from here and there, the size and the end.
std::vector<int64_t> ReadLikeTheEngine(const std::string& name) {
    ByteFile file;
    file.Open(name);
    std::vector<int64_t> seen = {file.Size(), file.ReadByte(), file.ReadByte()};
    file.Seek(69999);
    uint8_t some[40] = {};
    seen.push_back(static_cast<int64_t>(file.ReadSome(some, sizeof some)));
    for (uint8_t byte : some) seen.push_back(byte);
    file.Seek(3);
    seen.push_back(file.ReadByte());
    seen.push_back(file.Position());
    file.Seek(70020);
    seen.push_back(file.ReadByte());
    seen.push_back(file.Eof());
    file.Close();
    return seen;
}

TEST(MemoryFiles, ReadAndWriteAsFilesOnDiskDo) {
    test::TempFolder folder;
    const std::string memory = "\\memory\\test.bmp";
    KeepInMemory(memory);
    WriteLikeTheEngine(memory);
    WriteLikeTheEngine("disk.bin");
    ASSERT_NE(MemoryFile(memory), nullptr);
    const std::vector<uint8_t> disk = folder.Read("disk.bin");
    EXPECT_EQ(*MemoryFile(memory), disk);
    EXPECT_EQ(ReadLikeTheEngine(memory), ReadLikeTheEngine("disk.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "\\memory\\test.bmp"));

    // Given bytes are what is read; taken out, the name is a file name again.
    KeepInMemory(memory, disk);
    EXPECT_EQ(ReadLikeTheEngine(memory), ReadLikeTheEngine("disk.bin"));
    EXPECT_EQ(TakeFromMemory(memory), disk);
    EXPECT_EQ(MemoryFile(memory), nullptr);
}

}  // namespace
}  // namespace molvex
