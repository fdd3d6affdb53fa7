// Outputs written whole or not at all: WriteOutput with the picture writers, a disk
// that fills up under each of them, and an interrupt in the middle of a write.

#include "image/temp_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "image/gif_writer.h"
#include "image/output_file.h"
#include "image/picture_writers.h"
#include "tests/file_size_limit.h"
#include "tests/image_errors.h"
#include "tests/test_support.h"

namespace molvex::image {
namespace {

namespace fs = std::filesystem;

// Names without their folder, files and folders alike. A set gives them a fixed order, which
// directory iteration does not promise, so results compare directly.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Pixels from a fixed seed are the same in each run and hardly compress, so a PNG or GIF of them
// stays large enough to hit a size limit. The top byte of each 32-bit step is taken, since the low
// bits of such a generator repeat after short periods.
GreyImage Noise(int32_t width, int32_t height) {
    GreyImage picture(width, height);
    uint32_t noise = 7;
    for (uint8_t& pixel : picture.Pixels()) {
        noise = noise * 1664525u + 1013904223u;
        pixel = static_cast<uint8_t>(noise >> 24);
    }
    return picture;
}

TEST(WriteOutput, ReplacesTheFileWholeWithTheUsualPermissions) {
    test::TempFolder folder;
    fs::create_directory("sub");
    std::set<std::string> during;
    // The callback runs while the temporary file exists and the output does not, so the listing
    // taken inside it shows what a reader of the folder would see in the middle of a write.
    WriteOutput("sub/out.bmp", [&](ByteSink& sink) {
        during = Names("sub");
        WriteBmp(sink, RgbImage(2, 2));
    });

    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(during.begin()->starts_with(".out.bmp.")) << "made beside the output";
    EXPECT_EQ(Names("sub"), (std::set<std::string>{"out.bmp"}));
    // A 54-byte header, then two rows of 2 x 3 = 6 bytes, each padded to 8.
    EXPECT_EQ(folder.Read("sub/out.bmp").size(), 54u + 16u);
    // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the file must end up as 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status("sub/out.bmp").permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST(WriteOutput, AReplacedFileKeepsItsModeAndStaysUntilTheNewOneIsWhole) {
    test::TempFolder folder;
    folder.Write("out.bmp", std::string("old"));
    // 0640 differs from what a new file gets under the common mask of 022, so the check at the end
    // can tell a kept mode from a default one.
    fs::permissions("out.bmp", static_cast<fs::perms>(0640));
    WriteOutput("out.bmp", [&](ByteSink& sink) {
        WriteBmp(sink, RgbImage(2, 2));
        // Read from inside the callback, after the picture has gone to the sink: the old bytes
        // must still be under the output's name, as the replacement comes after the callback
        // returns.
        EXPECT_EQ(folder.Read("out.bmp"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    });
    EXPECT_EQ(folder.Read("out.bmp").size(), 54u + 16u);
    EXPECT_EQ(fs::status("out.bmp").permissions(), static_cast<fs::perms>(0640));
}

TEST(WriteOutput, AFailureLeavesTheOldFileAndNoOther) {
    test::TempFolder folder;
    fs::create_directory("folder");
    folder.Write("kept.png", std::string("old"));
    struct Case {
        const char* name;
        std::string path;
        std::function<void(ByteSink&)> write;
        std::string message;
    };
    // The failures come from three places: the writer itself, an output name already taken by a
    // folder, and a parent folder that does not exist. Each message starts with the path the
    // caller gave, not with the temporary file's name.
    const Case cases[] = {
        {"the writer refuses", "kept.png", [](ByteSink& to) { WritePng(to, GreyImage()); },
         "kept.png: cannot write a picture of 0 x 0 pixels"},
        {"the output is a folder", "folder", [](ByteSink& to) { WritePng(to, GreyImage(1, 1)); },
         "folder: cannot write: Is a directory"},
        {"no such folder", "none/out.png", [](ByteSink& to) { WritePng(to, GreyImage(1, 1)); },
         "none/out.png: cannot write: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::ImageErrorOf([&c] { WriteOutput(c.path, c.write); }), c.message);
        // One expected listing serves all the cases: it shows that no temporary file is left, and
        // also that the missing folder "none" was not created.
        EXPECT_EQ(Names("."), (std::set<std::string>{"folder", "kept.png"}));
        EXPECT_TRUE(fs::is_empty("folder"));
        EXPECT_EQ(folder.Read("kept.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
}

TEST(WriteOutput, AnyExceptionRemovesTheTemporaryFile) {
    test::TempFolder folder;
    // An exception that has nothing to do with images must pass through with its type unchanged,
    // and the clean-up must happen on the way.
    EXPECT_THROW(WriteOutput("out.gif", [](ByteSink&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_TRUE(fs::is_empty("."));
}

// Each writer fails at its own place: the PNG below the sink's buffer only when the
// file is closed, the others in the middle of their rows.
TEST(WriteOutput, AFullDiskIsReportedAndLeavesNoFile) {
    test::TempFolder folder;
    Palette palette;
    palette.count = 256;
    struct Case {
        const char* name;
        rlim_t limit;
        std::function<void(ByteSink&)> write;
    };
    // The limits lie below what each writer produces: 50 x 50 noise is 2500 bytes against 1000,
    // and 200 x 200 is 40000 against 10000. The sizes matter, since a picture that fitted would be
    // written without an error.
    const Case cases[] = {
        {"PNG", 1000, [](ByteSink& to) { WritePng(to, Noise(50, 50)); }},
        {"bitmap", 10'000,
         [](ByteSink& to) {
             WriteBmp(to, IndexedImage{Noise(200, 200), {}, {}});
         }},
        {"GIF", 10'000,
         [&](ByteSink& to) {
             GifWriter writer(to, 200, 200, palette, 4);
             writer.AddFrame(Noise(200, 200));
             writer.Finish();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message =
            test::ImageErrorUnderFileSizeLimit(c.limit, [&] { WriteOutput("out", c.write); });
        EXPECT_EQ(message, "out: cannot write: File too large");
        EXPECT_TRUE(fs::is_empty("."));
    }
}

TEST(InterruptCleanup, RemovesTheTemporaryFilesThenTheirFolderAndEndsAsTheSignalWould) {
    test::TempFolder folder;
    fs::create_directory("scratch");
    folder.Write("kept", std::string("k"));
    // The signal has to end a process, so the work is done in a child and the parent looks at what
    // is left on the disk and how the child ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallInterruptCleanup();
        // The folder is registered before the file inside it, yet must be removed after it,
        // because a folder has to be empty to go. Of the rest, the uncommitted file beside the
        // output goes, while the committed one and the one released by KeepOnInterrupt stay.
        RemoveOnInterrupt("scratch", RemovalKind::kFolder);
        TempFile inside = TempFile::In("scratch", "part-", "scratch/part");
        TempFile beside = TempFile::In(".", ".out.", "out");
        TempFile committed = TempFile::In(".", ".done.", "done");
        committed.CommitTo("done");
        const int slot = RemoveOnInterrupt("kept");
        KeepOnInterrupt(slot);
        ::kill(::getpid(), SIGTERM);
        // _exit skips the exit handlers and static destructors the child inherited from the test
        // program, so a child that got this far would not run them a second time.
        _exit(0);  // not reached: the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The signal number has a meaning only if a signal ended the child, so this is asserted before
    // WTERMSIG is read.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(Names("."), (std::set<std::string>{"done", "kept"}));
}

TEST(InterruptCleanup, RemovesTheFoldersARunMadeInsideOneAnotherButNoneItFound) {
    test::TempFolder folder;
    fs::create_directory("found");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallInterruptCleanup();
        // Of this path only "found" exists beforehand. The folders a, b and c each hold the next,
        // so they have to be removed from the innermost outwards, and the removal must stop at
        // "found", even though it is empty by then.
        MadeFolders made("found/a/b/c");
        ::kill(::getpid(), SIGTERM);
        _exit(0);  // not reached: the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(Names("."), (std::set<std::string>{"found"}));
    EXPECT_TRUE(fs::is_empty("found"));
}

// The test signal comes on a thread of its own, as a signal sent to the process may
// come on any thread that does not hold it back: the file just made on this one must
// still be removed.
TEST(InterruptCleanup, ASignalThatComesOnAnotherThreadWhileAFileIsMadeWaitsForIt) {
    test::TempFolder folder;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallInterruptCleanup();
        ::setenv("MOLVEX_TEST_SIGNAL_AT_TEMP_FILE", "15", 1);
        // The variable set above asks for signal 15, SIGTERM, while this call is making its file.
        // If the clean-up ran before the new file was registered, the file would stay behind and
        // the folder would not be empty.
        TempFile made = TempFile::In(".", ".out.", "out");
        // pause returns once a handler has run, so it is repeated until the process ends.
        for (;;) ::pause();  // the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(fs::is_empty("."));
}

}  // namespace
}  // namespace molvex::image
