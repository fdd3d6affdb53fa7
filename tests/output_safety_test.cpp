// Outputs that are safe to aim anywhere, through the built tools: a device, a FIFO
// and a symlink as output, "-" for standard output, an output that is an input, an
// interrupt sent between making a temporary file and registering it, nohup, a
// file-size limit, long names and a folder render that fails early. Each case runs
// in a folder of its own; what the folder holds afterwards is part of the answer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/picture_writers.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

using test::ToolCommand;
using test::ToolRun;

// Runs the built tools through command lines and checks the exit status, the two output streams
// and the exact list of files left behind. Most cases are rows of one table: for each, the loop
// makes a temporary folder, prepares its inputs, runs the command, compares status and folder, and
// then calls the row's own check. Names are mostly relative, so the temporary folder has to be the
// working directory before anything is prepared. The helpers write small depth images and
// stereograms, or build command strings for the rows to combine. A second test covers one usage
// error across two tools.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

// A grey ramp, white nearest at the right, as molvex-hide's constrained method reads.
void WriteDepth(const std::string& name, int32_t width, int32_t height) {
    image::GreyImage depth(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // Integer division keeps the ramp inside a byte: at width 400, column 200 gives 127 and
        // the last column, 399, gives 254. Each row is the same.
        for (int32_t x = 0; x < width; ++x) depth.At(x, y) = static_cast<uint8_t>(x * 255 / width);
    }
    image::WritePng(name, depth);
}

// depth.png and the stereogram st.png that molvex-hide makes of it.
void WriteStereogram() {
    WriteDepth("depth.png", 400, 200);
    const ToolRun made =
        test::RunBuilt("molvex-hide", {"--seed=1", "depth.png", "dots:8", "st.png"});
    // ASSERT_EQ needs a function that returns void and leaves just that function, so after a
    // failure here the caller still goes on to its next step.
    ASSERT_EQ(made.status, 0) << made.err;
}

// good.png, and cut.png: its first 60 bytes, whose header reads but whose rows end
// early, so that a run fails only once it has started writing.
void WriteGoodAndCutDepths() {
    WriteDepth("good.png", 400, 200);
    std::string cut = test::Slurp("good.png");
    // A PNG's signature takes 8 bytes and its IHDR chunk 25, so 60 bytes hold the whole header and
    // break off after it.
    cut.resize(60);
    test::WriteFileBytes("cut.png", std::vector<uint8_t>(cut.begin(), cut.end()));
}

// Gives the command as text and does not run it, so that a row can put a redirection, a ulimit or
// an environment variable around it.
std::string Hide(const std::vector<std::string>& arguments) {
    return ToolCommand("molvex-hide", arguments);
}
std::string Decode(const std::vector<std::string>& arguments) {
    return ToolCommand("molvex-decode", arguments);
}
std::string Animate(const std::vector<std::string>& arguments) {
    return ToolCommand("molvex-animate", arguments);
}

// The output name is left out, and each user adds its own with Plus. The scene needs no depth
// file, so these rows can start from an empty folder.
const std::vector<std::string> kScene = {"--scene=sphere", "--size=160x120", "--count=3", "dots:8"};

// The list is taken by value, so kScene itself stays as it is and calls can be nested to add two
// arguments.
std::vector<std::string> Plus(std::vector<std::string> arguments, const std::string& last) {
    arguments.push_back(last);
    return arguments;
}

// SIGTERM is 15, so the shell's form is 143. It must match the 15 that the interrupted rows put in
// MOLVEX_TEST_SIGNAL_AT_TEMP_FILE.
bool Killed(const ToolRun& run) {
    // The shell either is the tool (and dies with it) or reports 128 + the signal.
    return run.status == -1 || run.status == 128 + SIGTERM;
}

// The commands are built along with the table, before a prepare step has run, so they cannot
// depend on what it finds. The list of files left is compared element by element and must stand in
// the order test::Entries gives; the rows write it alphabetically. A row without a check gets one
// that does nothing.
struct Case {
    const char* name;
    std::function<void()> prepare;  // run in the case's folder
    std::string command;
    int status;                     // -2: ended by the interrupt
    std::vector<std::string> left;  // what the folder holds afterwards
    std::function<void(const ToolRun&)> check = [](const ToolRun&) {};
};

TEST(OutputSafety, EveryToolWritesWhereItIsAimedAndLeavesNothingElse) {
    // 250 + 4 = 254 characters, one below the usual limit of 255 for a file name, so a temporary
    // name made by adding two or more characters to it would not fit.
    const std::string longName = std::string(250, 'n') + ".png";
    const Case cases[] = {
        // Standard output: the very bytes the tool writes to a file.
        {"molvex-decode to -",
         [] {
             WriteStereogram();
             // This run to a named file supplies the bytes that the run to standard output must
             // repeat.
             ASSERT_EQ(test::RunCommand(Decode({"st.png", "file.png"})).status, 0);
         },
         Decode({"st.png", "-"}),
         0,
         {"depth.png", "file.png", "st.png"},
         [](const ToolRun& run) {
             EXPECT_EQ(run.out, test::Slurp("file.png"));
             // The report has to go to standard error, since a line of it on standard output would
             // end up inside the picture.
             EXPECT_TRUE(run.err.starts_with("far separation ")) << run.err;
         }},
        {"molvex-hide constrained to -",
         [] {
             WriteDepth("depth.png", 400, 200);
             // Both runs use the same seed; without it the two pictures could not be expected to
             // agree byte for byte.
             ASSERT_EQ(
                 test::RunCommand(Hide({"--seed=1", "depth.png", "dots:8", "file.png"})).status, 0);
         },
         Hide({"--seed=1", "depth.png", "dots:8", "-"}),
         0,
         {"depth.png", "file.png"},
         [](const ToolRun& run) { EXPECT_EQ(run.out, test::Slurp("file.png")); }},
        {"molvex-hide constrained to - as a bitmap",
         [] {
             WriteDepth("depth.png", 400, 200);
             // Here the extension chooses the bitmap. "-" has no extension, so the command below
             // says --format=bmp; the row above shows that it gets a PNG without it.
             ASSERT_EQ(
                 test::RunCommand(Hide({"--seed=1", "depth.png", "dots:8", "file.bmp"})).status, 0);
         },
         Hide({"--seed=1", "--format=bmp", "depth.png", "dots:8", "-"}),
         0,
         {"depth.png", "file.bmp"},
         [](const ToolRun& run) {
             EXPECT_TRUE(run.out.starts_with("BM"));
             EXPECT_EQ(run.out, test::Slurp("file.bmp"));
         }},
        {"molvex-hide classic to - as PNG and as a bitmap",
         [] {
             test::WriteFileBytes("depth.bmp", test::SimpleBitmap(200, 100, 3));
             test::WriteFileBytes("pattern.bmp", test::SimpleBitmap(60, 60, 7));
             // Two reference files, because the row's command line runs the tool twice, once for
             // each format.
             ASSERT_EQ(test::RunCommand(Hide({"--seed=1", "depth.bmp", "pattern.bmp", "file.bmp"}))
                           .status,
                       0);
             ASSERT_EQ(test::RunCommand(Hide({"--seed=1", "depth.bmp", "pattern.bmp", "file.png"}))
                           .status,
                       0);
         },
         Hide({"--seed=1", "--format=bmp", "depth.bmp", "pattern.bmp", "-"}) + " >piped.bmp && " +
             Hide({"--seed=1", "depth.bmp", "pattern.bmp", "-"}),
         0,
         {"depth.bmp", "file.bmp", "file.png", "pattern.bmp", "piped.bmp"},
         [](const ToolRun& run) {
             // The first run's output is redirected into piped.bmp, so run.out holds just the
             // second run's PNG. The && makes a failure of the first run show in the status.
             EXPECT_EQ(test::Slurp("piped.bmp"), test::Slurp("file.bmp"));
             EXPECT_EQ(run.out, test::Slurp("file.png"));
         }},
        {"molvex-animate to - as a GIF",
         [] { ASSERT_EQ(test::RunCommand(Animate(Plus(kScene, "file.gif"))).status, 0); },
         Animate(Plus(kScene, "-")),
         0,
         {"file.gif"},
         [](const ToolRun& run) {
             EXPECT_TRUE(run.out.starts_with("GIF89a"));
             EXPECT_EQ(run.out, test::Slurp("file.gif"));
         }},
        {"molvex-animate one frame to - as a PNG",
         [] { ASSERT_EQ(test::RunCommand(Animate(Plus(kScene, "frames/"))).status, 0); },
         Animate(Plus(Plus(kScene, "--range=1-1"), "-")),
         0,
         {"frames"},
         [](const ToolRun& run) {
             EXPECT_TRUE(run.out.starts_with(kPngSignature));
             // The prepare step rendered the scene into a folder, one file a frame; --range=1-1
             // picks the first, so the stream must equal f0001.png.
             EXPECT_EQ(run.out, test::Slurp("frames/f0001.png"));
         }},

        // Files that are not regular ones are written in place; links are followed.
        // A device of the folder's own, a twin of /dev/null, so that a fault replaces
        // nothing outside it; without root, /dev/null itself, which it cannot replace.
        {"a device",
         [] {
             WriteStereogram();
             if (::geteuid() == 0) {
                 // Making a device node needs root. Numbers 1 and 3 are those of /dev/null on
                 // Linux.
                 ASSERT_EQ(::mknod("null", S_IFCHR | 0666, makedev(1, 3)), 0);
             }
         },
         Decode({"st.png", ::geteuid() == 0 ? "null" : "/dev/null"}), 0,
         ::geteuid() == 0 ? std::vector<std::string>{"depth.png", "null", "st.png"}
                          : std::vector<std::string>{"depth.png", "st.png"},
         [](const ToolRun&) {
             struct stat status {};
             // lstat does not follow links, so a symlink put in the device's place would not pass
             // for it.
             ASSERT_EQ(::lstat(::geteuid() == 0 ? "null" : "/dev/null", &status), 0);
             EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
         }},
        {"a FIFO",
         [] {
             WriteStereogram();
             // Opening a FIFO for writing waits for a reader, so the command starts cat in the
             // background first. The wait lets cat finish got.png before the folder is listed, and
             // the timeout ends a cat that nobody writes to.
             ASSERT_EQ(::mkfifo("out.fifo", 0600), 0);
         },
         "{ timeout 60 cat out.fifo >got.png & " + Decode({"st.png", "out.fifo"}) + "; wait; }",
         0,
         {"depth.png", "got.png", "out.fifo", "st.png"},
         [](const ToolRun&) {
             EXPECT_TRUE(fs::is_fifo("out.fifo"));
             EXPECT_TRUE(test::Slurp("got.png").starts_with(kPngSignature));
         }},
        {"a symlink to a file of mode 0640",
         [] {
             WriteStereogram();
             fs::create_directory("sub");
             // The old content is no PNG, so finding the signature afterwards proves that the
             // target was rewritten.
             test::WriteFileBytes("sub/target.png", {'o', 'l', 'd'});
             fs::permissions("sub/target.png", static_cast<fs::perms>(0640));
             // The link's target is read relative to the folder the link stands in.
             fs::create_symlink("sub/target.png", "link.png");
         },
         Decode({"st.png", "link.png"}),
         0,
         {"depth.png", "link.png", "st.png", "sub"},
         [](const ToolRun&) {
             EXPECT_TRUE(fs::is_symlink("link.png"));
             // The row's own list covers just the top folder, so a temporary file left beside the
             // target would show only here.
             EXPECT_EQ(test::Entries("sub"), std::vector<std::string>{"target.png"});
             EXPECT_TRUE(test::Slurp("sub/target.png").starts_with(kPngSignature));
             EXPECT_EQ(fs::status("sub/target.png").permissions(), static_cast<fs::perms>(0640));
         }},
        {"a file of another owner, mode 0604",
         [] {
             WriteStereogram();
             test::WriteFileBytes("out.png", {'o', 'l', 'd'});
             if (::geteuid() == 0) {
                 // Giving a file away needs root; without it the row still checks the mode.
                 ASSERT_EQ(::chown("out.png", 1234, 4321), 0);
             }
             // A new file under the common umask 022 would get 0644, so 0604 afterwards means that
             // the old mode was carried over.
             fs::permissions("out.png", static_cast<fs::perms>(0604));
         },
         Decode({"st.png", "out.png"}),
         0,
         {"depth.png", "out.png", "st.png"},
         [](const ToolRun&) {
             struct stat status {};
             ASSERT_EQ(::stat("out.png", &status), 0);
             // The mask drops the file type bits and keeps the permissions with the set-id and
             // sticky bits.
             EXPECT_EQ(status.st_mode & 07777, 0604u);
             if (::geteuid() == 0) {
                 EXPECT_EQ(status.st_uid, 1234u);
                 EXPECT_EQ(status.st_gid, 4321u);
             }
             EXPECT_TRUE(test::Slurp("out.png").starts_with(kPngSignature));
         }},
        {"a name of 254 characters",
         WriteStereogram,
         Decode({"st.png", longName}),
         0,
         {"depth.png", longName, "st.png"}},

        // An output that is an input, by another name, is refused and the input kept.
        {"molvex-decode X X",
         WriteStereogram,
         Decode({"st.png", "st.png"}),
         1,
         {"depth.png", "st.png"},
         [](const ToolRun& run) {
             EXPECT_EQ(run.err,
                       "molvex-decode: st.png: is the stereogram st.png; choose another output\n");
             // The stereogram is a palette PNG, so its colour type tells it from a picture of
             // another type written over it.
             EXPECT_EQ(test::DecodePng("st.png").colourType, PNG_COLOR_TYPE_PALETTE);
         }},
        {"molvex-decode over a second name of its input",
         [] {
             WriteStereogram();
             // A hard link is a full name of its own with nothing to resolve, so comparing paths
             // would miss it; the two names agree only in the file they lead to.
             fs::create_hard_link("st.png", "same.png");
         },
         Decode({"st.png", "same.png"}),
         1,
         {"depth.png", "same.png", "st.png"},
         [](const ToolRun& run) {
             EXPECT_EQ(
                 run.err,
                 "molvex-decode: same.png: is the stereogram st.png; choose another output\n");
             EXPECT_EQ(test::DecodePng("same.png").colourType, PNG_COLOR_TYPE_PALETTE);
         }},
        {"molvex-hide over a link to its depth image",
         [] {
             WriteDepth("depth.png", 400, 200);
             // Here the names differ until the link is followed to the depth image.
             fs::create_symlink("depth.png", "out.png");
         },
         Hide({"depth.png", "dots:8", "out.png"}),
         1,
         {"depth.png", "out.png"},
         [](const ToolRun& run) {
             EXPECT_EQ(
                 run.err,
                 "molvex-hide: out.png: is the depth image depth.png; choose another output\n");
             // WriteDepth makes a grey PNG, while molvex-hide's stereogram is a palette one, so
             // grey means that the input survived.
             EXPECT_EQ(test::DecodePng("depth.png").colourType, PNG_COLOR_TYPE_GRAY);
         }},
        {"molvex-animate GIF over a link to a depth frame",
         [] {
             WriteDepth("depth.png", 400, 200);
             // The link has a .gif name although it leads to a PNG, so that the run asks for a
             // GIF.
             fs::create_symlink("depth.png", "out.gif");
         },
         Animate({"dots:8", "depth.png", "out.gif"}),
         1,
         {"depth.png", "out.gif"},
         [](const ToolRun& run) {
             EXPECT_EQ(run.err,
                       "molvex-animate: out.gif: would write over the input depth.png; choose "
                       "another output\n");
             EXPECT_EQ(test::DecodePng("depth.png").colourType, PNG_COLOR_TYPE_GRAY);
         }},
        {"molvex-animate GIF over a link to the pattern",
         [] {
             WriteDepth("depth.png", 400, 200);
             WriteDepth("pattern.png", 100, 100);
             // The pattern is an input as much as the depth frames are, and the message must name
             // the one that would be lost.
             fs::create_symlink("pattern.png", "out.gif");
         },
         Animate({"pattern.png", "depth.png", "out.gif"}),
         1,
         {"depth.png", "out.gif", "pattern.png"},
         [](const ToolRun& run) {
             EXPECT_EQ(run.err,
                       "molvex-animate: out.gif: would write over the input pattern.png; choose "
                       "another output\n");
         }},

        {"molvex-pair over a second name of its picture",
         [] {
             WriteDepth("picture.png", 200, 100);
             WriteDepth("depth.png", 200, 100);
             // Picture and depth have the same size, as molvex-pair refuses unequal ones; the
             // refusal must come from the output name.
             fs::create_hard_link("picture.png", "out.png");
         },
         ToolCommand("molvex-pair", {"picture.png", "depth.png", "out.png"}),
         1,
         {"depth.png", "out.png", "picture.png"},
         [](const ToolRun& run) {
             EXPECT_EQ(run.err,
                       "molvex-pair: out.png: is the input picture.png; choose another output\n");
             EXPECT_EQ(test::DecodePng("out.png").colourType, PNG_COLOR_TYPE_GRAY);
         }},

        // Signals and limits.
        {"molvex-decode interrupted between making its temporary file and registering it",
         WriteStereogram,
         "MOLVEX_TEST_SIGNAL_AT_TEMP_FILE=15 " + Decode({"st.png", "out.png"}),
         -2,
         {"depth.png", "st.png"}},
        {"molvex-hide interrupted there",
         [] { WriteDepth("depth.png", 400, 200); },
         "MOLVEX_TEST_SIGNAL_AT_TEMP_FILE=15 " + Hide({"depth.png", "dots:8", "out.png"}),
         -2,
         {"depth.png"}},
        {"molvex-animate interrupted there",
         [] {},
         "MOLVEX_TEST_SIGNAL_AT_TEMP_FILE=15 " + Animate(Plus(kScene, "out.gif")),
         -2,
         {}},
        {"nohup: a hangup ignored at start stays ignored",
         WriteStereogram,
         "nohup env MOLVEX_TEST_SIGNAL_AT_TEMP_FILE=1 " + Decode({"st.png", "out.png"}),
         0,
         {"depth.png", "out.png", "st.png"},
         [](const ToolRun&) { EXPECT_TRUE(test::Slurp("out.png").starts_with(kPngSignature)); }},
        {"molvex-hide past the file-size limit",
         [] { WriteDepth("depth.png", 400, 200); },
         "ulimit -f 8; " + Hide({"depth.png", "dots:8", "out.png"}),
         1,
         {"depth.png"},
         [](const ToolRun& run) {
             // The limit is 8 blocks, at most 8 KiB. Passing it raises SIGXFSZ, which by default
             // kills the process, so status 1 with this message shows that the tool outlived the
             // signal and reported the failed write. The row's list has no out.png, so the partial
             // output is gone too.
             EXPECT_EQ(run.err, "molvex-hide: out.png: cannot write: File too large\n");
         }},
        {"molvex-animate past the file-size limit",
         [] {},
         "ulimit -f 8; " + Animate(Plus(kScene, "out.gif")),
         1,
         {},
         [](const ToolRun& run) {
             // The folder started empty and must end empty, with no part of the GIF left.
             EXPECT_EQ(run.err, "molvex-animate: out.gif: cannot write: File too large\n");
         }},

        // Folders a run made are removed again when it makes nothing.
        {"molvex-animate folder render whose first frame fails",
         WriteGoodAndCutDepths,
         Animate({"dots:8", "cut.png", "good.png", "made/deeper/"}),
         1,
         {"cut.png", "good.png"}},
        {"molvex-hide batch that makes nothing",
         WriteGoodAndCutDepths,
         Hide({"--out-dir=made/deeper", "dots:8", "cut.png"}),
         1,
         {"cut.png", "good.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round and before prepare, so no row sees another's files and relative
        // names land inside it.
        const test::TempFolder folder;
        c.prepare();
        const ToolRun run = test::RunCommand(c.command);
        // -2 is a mark in the table and no real exit status. In these rows the listed files are
        // just the inputs, so neither the output nor a temporary file may remain after the signal.
        if (c.status == -2) {
            EXPECT_TRUE(Killed(run)) << "status " << run.status << ": " << run.err;
        } else {
            // The nohup row comes this way although it is sent a signal: 1 is SIGHUP, which nohup
            // sets to be ignored, so the run must finish with status 0.
            EXPECT_EQ(run.status, c.status) << run.err;
        }
        // Listing the whole folder catches leftovers under names nobody foresaw. For the two rows
        // that aim at made/deeper it also shows that the folder made is gone again.
        EXPECT_EQ(test::Entries(fs::current_path()), c.left);
        // The comparisons above are EXPECTs, so the check runs even after one of them has failed.
        c.check(run);
    }
}

TEST(OutputSafety, ARepeatOfNoPixelsIsBadUsageInEveryTool) {
    const test::TempFolder folder;
    WriteDepth("depth.png", 400, 200);
    test::WriteFileBytes("depth.bmp", test::SimpleBitmap(200, 100, 3));
    test::WriteFileBytes("pattern.bmp", test::SimpleBitmap(60, 60, 7));
    // The first entry is the tool and the rest are its arguments. The rows reach molvex-hide with
    // bitmaps, with the classic method named and with dots, and then molvex-animate, for a zero or
    // negative repeat.
    const std::vector<std::vector<std::string>> lines = {
        {"molvex-hide", "--repeat=0", "depth.bmp", "pattern.bmp", "out.bmp"},
        {"molvex-hide", "--repeat=-5", "--method=classic", "depth.bmp", "pattern.bmp", "out.bmp"},
        {"molvex-hide", "--repeat=0", "depth.png", "dots:8", "out.png"},
        {"molvex-animate", "--repeat=0", "dots:8", "depth.png", "out.gif"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(test::Joined(line));
        const ToolRun run =
            test::RunBuilt(line[0], std::vector<std::string>(line.begin() + 1, line.end()));
        // 2 stands for bad usage; the refused outputs in the table above end with 1.
        EXPECT_EQ(run.status, 2) << run.err;
        // Just this part of the message is looked for, so the tools may word the rest differently.
        EXPECT_NE(run.err.find("--repeat wants"), std::string::npos) << run.err;
    }
    // Checked once after the loop, as the lines share a folder: the three inputs alone mean that
    // none of the lines left an output.
    EXPECT_EQ(test::Entries(fs::current_path()),
              (std::vector<std::string>{"depth.bmp", "depth.png", "pattern.bmp"}));
}

}  // namespace
}  // namespace molvex
