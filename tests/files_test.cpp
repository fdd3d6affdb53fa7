// Byte files, text files and the directory search, over real files in a fresh folder.

#include "platform/files.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

using test::EndCode;

using test::TempFolder;

// What EndCode is expected to give when the operation returns normally instead of ending the
// program.
constexpr int kNoEnd = -1;

// The console line holding the run-time error report, trailing blanks cut.
std::string ReportLine() {
    for (int row = 1; row <= kConsoleRows; ++row) {
        std::string text = Console().RowText(row);
        if (text.find("Runtime error") == std::string::npos) continue;
        // The text contains "Runtime error", so a last non-blank character is always found and the
        // + 1 cannot wrap around from npos.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    return "";
}

// Sizes the string first, so that ReadExact asks for the whole file and an empty file asks for 0
// bytes. A failing Open ends the program from here, which the name tests use to check its code.
std::string ReadAll(const std::string& name) {
    ByteFile file;
    file.Open(name);
    std::string text(static_cast<size_t>(file.Size()), '\0');
    file.ReadExact(text.data(), text.size());
    file.Close();
    return text;
}

// The tests use bare names such as "PT1.BMP" for files written through folder, so they depend on
// that folder being the current directory. Resetting the console before each test keeps ReportLine
// from finding a report left by an earlier one.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetConsole(); }
    TempFolder folder;
    HeadlessPlatform platform;
};

// ---- the null device ----

TEST_F(FilesTest, NulInAnyCaseReadsEmptyAndSwallowsWritesWithoutTouchingTheDisk) {
    // A decoy: if the device name were looked up on disk, Open would find these 23 bytes and Eof
    // would be false at once.
    folder.Write("nul", "this file is never read");
    for (const char* name : {"NUL", "nul", "Nul"}) {
        SCOPED_TRACE(name);
        ByteFile in;
        in.Open(name);
        EXPECT_TRUE(in.IsOpen());
        EXPECT_TRUE(in.Eof());
        char byte = 0;
        EXPECT_EQ(in.ReadSome(&byte, 1), 0u);
        // Asking for 0 bytes succeeds even at the end, and so does a seek beyond it; only the
        // request for 1 byte that cannot be met ends with 100.
        EXPECT_EQ(EndCode([&] { in.ReadExact(&byte, 0); }), kNoEnd);
        EXPECT_EQ(EndCode([&] { in.Seek(1078); }), kNoEnd);
        EXPECT_EQ(EndCode([&] { in.ReadExact(&byte, 1); }), 100);

        ByteFile out;
        out.Create(name);
        out.Write("discarded", 9);
        out.Seek(54);
        out.Write("more", 4);
        out.Close();
        EXPECT_FALSE(out.IsOpen());
    }
    const std::vector<uint8_t> onDisk = folder.Read("nul");
    EXPECT_EQ(std::string(onDisk.begin(), onDisk.end()), "this file is never read");
    // The contents check above catches a Create that was matched to the existing "nul"; these two
    // catch one that made a new file under the name as typed.
    EXPECT_FALSE(folder.Exists("NUL"));
    EXPECT_FALSE(folder.Exists("Nul"));
}

// ---- names without regard to case ----

TEST_F(FilesTest, DiskNamePrefersTheExactEntryThenTheFirstInSortedOrder) {
    // These two names differ only in case, so the test needs a file system that keeps them apart.
    folder.Write("Torus.bmp", "T1");
    folder.Write("tORUS.BMP", "T2");
    folder.Write("PT1.BMP", "P");
    std::filesystem::create_directory(folder.Path() / "sub");
    folder.Write("sub/Pattern.Bmp", "S");

    EXPECT_EQ(DiskNameFor("PT1.BMP"), "PT1.BMP");
    EXPECT_EQ(DiskNameFor("pt1.bmp"), "PT1.BMP");
    EXPECT_EQ(DiskNameFor("tORUS.BMP"), "tORUS.BMP");  // exact beats sorted order
    // No entry matches exactly, so the two candidates are ordered by bytes: 'T' (0x54) comes
    // before 't' (0x74), which puts Torus.bmp first.
    EXPECT_EQ(DiskNameFor("TORUS.BMP"), "Torus.bmp");  // equal without case: bytes decide
    EXPECT_EQ(DiskNameFor("sub/PATTERN.BMP"), "sub/Pattern.Bmp");
    EXPECT_EQ(DiskNameFor("sub\\pattern.bmp"), "sub/Pattern.Bmp");
    // A name without a match comes back as typed, even when its folder is missing, which leaves
    // the failure to the open or create that follows.
    EXPECT_EQ(DiskNameFor("NEW.BMP"), "NEW.BMP");
    EXPECT_EQ(DiskNameFor("nothere/NEW.BMP"), "nothere/NEW.BMP");

    EXPECT_EQ(ReadAll("torus.bmp"), "T1");
    EXPECT_EQ(EndCode([] { ReadAll("SUB/pattern.bmp"); }), 3)
        << "only the last part is matched without case";
}

// Create uses the same lookup without case as Open, so the old file is emptied and keeps its
// spelling; a second file beside it would make later lookups ambiguous. Only a name with no match
// is created as typed.
TEST_F(FilesTest, CreateReplacesAnExistingFileInAnotherCase) {
    folder.Write("HIDDEN.BMP", "old contents");
    ByteFile out;
    out.Create("hidden.bmp");
    out.Write("new", 3);
    out.Close();
    EXPECT_EQ(ReadAll("HIDDEN.BMP"), "new");
    EXPECT_FALSE(folder.Exists("hidden.bmp"));

    out.Create("Fresh.Bmp");
    out.Close();
    EXPECT_TRUE(folder.Exists("Fresh.Bmp"));
}

// ---- failures: codes and the report ----

TEST_F(FilesTest, FailedOperationsEndWithTheirCodeAndNameTheStepAndFile) {
    folder.Write("SHORT.BMP", "0123456789");
    std::filesystem::create_directory(folder.Path() / "FOLDER.BMP");
    struct Case {
        const char* what;
        std::function<void(ByteFile&)> operation;
        int code;
        const char* report;
    };
    // The codes tell apart a missing file (2), a missing folder (3), refused access (5) and a read
    // past the end (100). The report repeats the name as the caller gave it, not the entry on
    // disk: opening "folder.bmp" reports that spelling although the entry is FOLDER.BMP.
    const std::vector<Case> cases = {
        {"missing file", [](ByteFile& f) { f.Open("TORUS.BMP"); }, 2,
         "Runtime error 2 at opening TORUS.BMP."},
        {"missing folder", [](ByteFile& f) { f.Open("nodir/TORUS.BMP"); }, 3,
         "Runtime error 3 at opening nodir/TORUS.BMP."},
        {"folder opened", [](ByteFile& f) { f.Open("folder.bmp"); }, 5,
         "Runtime error 5 at opening folder.bmp."},
        {"folder created", [](ByteFile& f) { f.Create("FOLDER.BMP"); }, 5,
         "Runtime error 5 at creating FOLDER.BMP."},
        {"create in missing folder", [](ByteFile& f) { f.Create("nodir/HIDDEN.BMP"); }, 3,
         "Runtime error 3 at creating nodir/HIDDEN.BMP."},
        {"short read",
         [](ByteFile& f) {
             f.Open("SHORT.BMP");
             char bytes[14];
             // This takes all ten bytes and must succeed, so that the 100 comes from the eleventh.
             f.ReadExact(bytes, 10);
             f.ReadExact(bytes, 1);
         },
         100, "Runtime error 100 at reading SHORT.BMP."},
        {"byte past the end",
         [](ByteFile& f) {
             f.Open("SHORT.BMP");
             // Offset 10 is the size of the file: the seek is accepted and the read after it
             // fails.
             f.Seek(10);
             f.ReadByte();
         },
         100, "Runtime error 100 at reading SHORT.BMP."},
        {"write to a file opened for reading",
         [](ByteFile& f) {
             f.Open("SHORT.BMP");
             f.Write("x", 1);
         },
         5, "Runtime error 5 at writing SHORT.BMP."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the report of the case before could satisfy ReportLine.
        ResetConsole();
        ByteFile file;
        EXPECT_EQ(EndCode([&] { c.operation(file); }), c.code);
        EXPECT_EQ(ReportLine(), c.report);
    }
}

// /dev/full can be opened, but every write to it fails for lack of space. That makes it possible
// to see at which call the buffered bytes are really handed over.
TEST_F(FilesTest, AWriteThatCannotReachTheDeviceFailsWith101AtWriteSeekOrClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // At 1 MiB this is meant to outgrow the buffer, so that Write itself has to reach the device;
    // the 2 bytes in the other cases wait for Close or Seek.
    const std::vector<char> lots(1 << 20, 'x');
    struct Case {
        const char* what;
        std::function<void(ByteFile&)> operation;
    };
    const std::vector<Case> cases = {
        {"flushed at close",
         [](ByteFile& f) {
             f.Write("BM", 2);
             f.Close();
         }},
        {"flushed at seek",
         [](ByteFile& f) {
             f.Write("BM", 2);
             f.Seek(54);
         }},
        {"more than the buffer", [&](ByteFile& f) { f.Write(lots.data(), lots.size()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetConsole();
        ByteFile file;
        // Outside EndCode because creating must succeed; only the operation is expected to fail.
        file.Create("/dev/full");
        EXPECT_EQ(EndCode([&] { c.operation(file); }), 101);
        EXPECT_EQ(ReportLine(), "Runtime error 101 at writing /dev/full.");
    }
    // The destructor drops what it cannot write instead of throwing.
    EXPECT_EQ(EndCode([] {
                  ByteFile file;
                  file.Create("/dev/full");
                  // Still buffered when the lambda returns, so the destructor is what meets the
                  // full device.
                  file.Write("BM", 2);
              }),
              kNoEnd);
}

// ---- buffering, positions, sizes ----

TEST_F(FilesTest, ByteAtATimeTrafficSurvivesBufferBoundaries) {
    constexpr int kBytes = 200000;  // several buffers' worth
    ByteFile out;
    out.Create("BYTES.BIN");
    for (int i = 0; i < kBytes; ++i) {
        // i * 7 alone repeats every 256 bytes. Adding i / 256 makes data shifted by 256 bytes
        // differ: byte 0 is 0, while byte 256 is (1792 + 1) mod 256 = 1.
        const auto byte = static_cast<uint8_t>(i * 7 + i / 256);
        out.Write(&byte, 1);
    }
    // Asked before Close, so both must include bytes that have not left the buffer yet.
    EXPECT_EQ(out.Position(), kBytes);
    EXPECT_EQ(out.Size(), kBytes);
    out.Close();

    ByteFile in;
    in.Open("bytes.bin");
    EXPECT_EQ(in.Size(), kBytes);
    for (int i = 0; i < kBytes; ++i) {
        ASSERT_FALSE(in.Eof()) << i;
        ASSERT_EQ(in.ReadByte(), static_cast<uint8_t>(i * 7 + i / 256)) << i;
    }
    EXPECT_TRUE(in.Eof());
    EXPECT_EQ(in.Position(), kBytes);
    // Goes back to 130000 after the end was reached, so Eof has to turn false again. The byte
    // expected there is (910000 + 507) mod 256 = 171.
    in.Seek(kBytes - 70000);
    EXPECT_FALSE(in.Eof());
    EXPECT_EQ(in.Position(), kBytes - 70000);
    EXPECT_EQ(in.ReadByte(), static_cast<uint8_t>((kBytes - 70000) * 7 + (kBytes - 70000) / 256));
    in.Close();
}

TEST_F(FilesTest, SeekingPastTheEndWhileWritingExtendsWithZerosAtTheNextWrite) {
    ByteFile out;
    out.Create("OUT.BMP");
    out.Write("AB", 2);
    out.Seek(10);
    EXPECT_EQ(out.Size(), 2) << "a seek alone does not extend the file";
    out.Write("C", 1);
    out.Seek(1);
    out.Write("b", 1);
    out.Close();
    // "AB" fills offsets 0 and 1, the gap from 2 to 9 becomes eight zeros and "C" lands at 10,
    // which makes 11 bytes; the later write at 1 changes only the B. The length is passed because
    // the string would otherwise stop at the first zero.
    EXPECT_EQ(ReadAll("OUT.BMP"), std::string("Ab\0\0\0\0\0\0\0\0C", 11));
}

// ---- text files ----

struct NumberCase {
    const char* text;
    std::vector<std::vector<long long>> entries;  // three numbers per entry, ReadLn after each
    bool eofAfter;
};

// ReadInteger skips blanks and line ends to find its number, and ReadLn drops the rest of the line
// it stopped on. In the first case the third number is therefore the 30 of the second line, and
// ReadLn discards "40 50". Past the end of the text, or past a 0x1A byte, which counts as the end,
// numbers read as 0. A $ starts a hexadecimal number, so $1F is 31, and values out of range stop
// at the limits of long long.
TEST_F(FilesTest, TextReaderReadsColourMapEntriesByItsRules) {
    // The literals are split after \x1a because a hex escape takes every hex digit that follows,
    // so the "4" or "99" would become part of it.
    const std::vector<NumberCase> cases = {
        {"10 20\n30 40 50\n1 2 3", {{10, 20, 30}, {1, 2, 3}}, true},
        {"1 2 3\r\n7 8", {{1, 2, 3}, {7, 8, 0}}, true},
        {"\t5\r\n\r\n  6\r\n7 extra words\r\n9 9 9", {{5, 6, 7}, {9, 9, 9}}, true},
        {"1 2 3\r\n\x1a"
         "4 5 6\r\n",
         {{1, 2, 3}, {0, 0, 0}},
         true},
        {"12\x1a"
         "99 1",
         {{12, 0, 0}},
         true},
        {"$1F -7 +3\r\n$ff", {{31, -7, 3}, {255, 0, 0}}, true},
        {"99999999999999999999999 -99999999999999999999999 0", {{LLONG_MAX, LLONG_MIN, 0}}, true},
        {"1 2 3\n4 5 6\n", {{1, 2, 3}}, false},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        // Each case overwrites the same file, and the reader opens it in another case, so
        // TextReader is held to the lookup without case too.
        folder.Write("MOL1.MAP", c.text);
        TextReader reader;
        reader.Open("mol1.map");
        for (const auto& entry : c.entries) {
            std::vector<long long> read;
            for (size_t i = 0; i < entry.size(); ++i) read.push_back(reader.ReadInteger());
            reader.ReadLn();
            EXPECT_EQ(read, entry);
        }
        EXPECT_EQ(reader.Eof(), c.eofAfter);
        reader.Close();
    }
}

TEST_F(FilesTest, TextThatIsNoNumberEndsWith106AfterTheNumbersBeforeIt) {
    folder.Write("BAD.MAP", "1 2 3\r\n12, 4 5\r\n");
    TextReader reader;
    reader.Open("BAD.MAP");
    EXPECT_EQ(reader.ReadInteger(), 1);
    EXPECT_EQ(reader.ReadInteger(), 2);
    EXPECT_EQ(reader.ReadInteger(), 3);
    reader.ReadLn();
    // The comma belongs to the word "12,", so the whole word is refused instead of yielding 12
    // first.
    EXPECT_EQ(EndCode([&] { reader.ReadInteger(); }), 106);
    EXPECT_EQ(ReportLine(), "Runtime error 106 at reading BAD.MAP.");
}

TEST_F(FilesTest, TextReaderOpensNulAsEmptyAndFailsOnAMissingFile) {
    TextReader reader;
    reader.Open("nul");
    EXPECT_TRUE(reader.Eof());
    // An empty text gives 0 here, not a read error as ReadExact does on the same device.
    EXPECT_EQ(reader.ReadInteger(), 0);
    reader.Close();
    EXPECT_EQ(EndCode([&] { reader.Open("MOL1.MAP"); }), 2);
    EXPECT_EQ(ReportLine(), "Runtime error 2 at opening MOL1.MAP.");
}

TEST_F(FilesTest, TextReaderLoadsOnlyTheFirst16MiB) {
    // The blanks fill the bound exactly, so the "5" is the first byte beyond it. A bound one byte
    // larger would make the second number 5 instead of 0.
    std::string text(16 * 1024 * 1024, ' ');
    text[0] = '4';
    text += "5 6";
    folder.Write("BIG.MAP", text);
    TextReader reader;
    reader.Open("BIG.MAP");
    EXPECT_EQ(reader.ReadInteger(), 4);
    EXPECT_EQ(reader.ReadInteger(), 0) << "the numbers past the bound are not loaded";
    EXPECT_TRUE(reader.Eof());
}

TEST_F(FilesTest, TextWriterWritesNumbersAndCrLfLineEnds) {
    TextWriter writer;
    writer.Create("MOLVEX.MAP");
    std::string expected;
    for (int i = 0; i < 256; ++i) {
        // The first number stays within 0 to 255, wrapping from 255 at i = 85 to 2 at i = 86; the
        // second covers the minus sign, with 0 written without one.
        writer.WriteInt(i * 3 % 256);
        writer.Write(" ");
        writer.WriteInt(-i);
        writer.WriteLn();
        expected += std::to_string(i * 3 % 256) + " " + std::to_string(-i) + "\r\n";
    }
    writer.Close();
    EXPECT_EQ(ReadAll("MOLVEX.MAP"), expected);

    if (std::filesystem::exists("/dev/full")) {
        writer.Create("/dev/full");
        writer.Write("1 2 3");
        writer.WriteLn();
        // The text is short enough to wait in the buffer, so the failure only appears at Close.
        EXPECT_EQ(EndCode([&] { writer.Close(); }), 101);
    }
}

// ---- directory search ----

TEST(WildcardMatchTest, MatchesNameAndExtensionSeparatelyWithoutCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.BMP", "TORUS.BMP", true},
        {"*.BMP", "torus.bmp", true},
        {"*.BMP", "TORUS.BMPX", false},
        {"*.BMP", "BMP", false},
        {"*.BMP", "A.B.BMP", true},
        {"PT*.BMP", "PT1.BMP", true},
        {"PT*.BMP", "pt.bmp", true},
        {"PT*.BMP", "P1.BMP", false},
        {"PT*.BMP", "PT1.MAP", false},
        {"P*1.BMP", "PXYZ.BMP", true},
        {"*.*", "TORUS.BMP", true},
        {"*.*", "README", true},
        {"*", "TORUS.BMP", true},
        {"*", "README", true},
        {"?", "A", true},
        {"?", "AB", false},
        {"?", "A.BMP", false},
        {"A?C.B*", "ABC.BMP", true},
        {"A?C.B*", "AXC.B", true},
        {"A?C.B*", "AC.BMP", false},
        {"A?C.B*", "ABC.XB", false},
        {"TORUS??.BMP", "TORUS.BMP", true},
        {"TORUS??.BMP", "TORUS12.BMP", true},
        {"TORUS??.BMP", "TORUS123.BMP", false},
        {"*.", "README", true},
        {"*.", "TORUS.BMP", false},
        {"SVGA256.BGI", "svga256.bgi", true},
        {"SVGA256.BGI", "SVGA256.BG", false},
        {"TORUS", "TORUS.BMP", false},
        {"*.MA?", "MOL1.MAP", true},
        {"*.MA?", "MOL1.MA", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
    }
}

TEST_F(FilesTest, FindFilesListsMatchingEntriesSortedWithFoldersAndShortNamesOnly) {
    // ABCDEFGHI.BMP has nine characters before the dot, one more than a short name allows, so no
    // list below contains it.
    for (const char* name : {"torus.bmp", "PT1.BMP", "Alpha.bmp", "MOL1.MAP", "ABCDEFGHI.BMP"}) {
        folder.Write(name, "x");
    }
    // A folder is matched by its name like a file, so this one turns up under *.BMP.
    std::filesystem::create_directory(folder.Path() / "PICS.BMP");
    std::filesystem::create_directory(folder.Path() / "sub");
    folder.Write("sub/Inner.bmp", "x");
    folder.Write("sub/OTHER.MAP", "x");

    EXPECT_EQ(FindFiles("*.BMP"),
              (std::vector<std::string>{"Alpha.bmp", "PICS.BMP", "PT1.BMP", "torus.bmp"}));
    EXPECT_EQ(FindFiles("*.*"), (std::vector<std::string>{"Alpha.bmp", "MOL1.MAP", "PICS.BMP",
                                                          "PT1.BMP", "sub", "torus.bmp"}));
    // The results are bare names, so a caller has to put the folder back in front to open them.
    EXPECT_EQ(FindFiles("sub/*.BMP"), (std::vector<std::string>{"Inner.bmp"}));
    EXPECT_EQ(FindFiles("C:SUB\\*.MAP"), (std::vector<std::string>{})) << "folders keep their case";
    // The drive prefix is ignored and the backslash separates folders, so this searches sub.
    EXPECT_EQ(FindFiles("C:sub\\*.MAP"), (std::vector<std::string>{"OTHER.MAP"}));
    // A missing folder gives an empty list, where opening a file in it would end the program with
    // code 3.
    EXPECT_EQ(FindFiles("nothere/*.*"), (std::vector<std::string>{}));
    // Without wildcards the search becomes a lookup that ignores case and returns the spelling on
    // disk.
    EXPECT_EQ(FindFirstFile("TORUS.BMP"), "torus.bmp");
    EXPECT_EQ(FindFirstFile("pt?.bmp"), "PT1.BMP");
    EXPECT_EQ(FindFirstFile("HIDDEN.BMP"), std::nullopt);
}

// Not a FilesTest, because that fixture keeps a platform alive for the whole test. Here the inner
// scope destroys it, after which DiskFree has nothing to ask and gives -1.
TEST(DiskFreeTest, AsksThePlatformAndIsMinusOneWithoutIt) {
    {
        HeadlessPlatform platform;
        platform.SetFreeBytes(799);
        EXPECT_EQ(DiskFree(), 799);
        // Too large for 32 bits, so a narrowing anywhere on the way would show.
        platform.SetFreeBytes(5'000'000'000'000LL);
        EXPECT_EQ(DiskFree(), 5'000'000'000'000LL);
    }
    EXPECT_EQ(DiskFree(), -1);
}

}  // namespace
}  // namespace molvex
