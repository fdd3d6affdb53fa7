/*
 * Feeds raw fuzz bytes to the bitmap, palette, colour-map, number and command-line readers and
 * compares what they deliver with the input or with a second, independent reckoning. Each entry
 * point first shapes its bytes into what the reader expects: a scratch file, queued keys or an
 * argument list. A ProgramEnd thrown by the code under test is caught as a normal outcome, while a
 * failed Check aborts the process. The readers also work through globals such as rowBuffer,
 * rlePair, settings and screenPalette, so entry points reset or prepare the ones whose leftovers
 * could colour the next run.
 */
#include "fuzz/fuzz_entries.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>

#include "bitmap/bitmap_format.h"
#include "bitmap/file_info.h"
#include "bitmap/row_reader.h"
#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/fixed_point.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "tools/molvex_hide/cli_options.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex::fuzz {

namespace {

// A broken promise: the fuzzer (or the replay test) reports it as a crash.
void Check(bool holds, const char* promise) {
    // Aborting instead of throwing matters: the calls sit inside try blocks that swallow
    // ProgramEnd, and a broken promise must not end there. Code after a Check may rely on the
    // condition, because a failure never returns.
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// One folder per process for the input written as a file, removed at exit.
class ScratchFolder {
  public:
    // The process id in the name keeps parallel fuzzing processes from overwriting each other's
    // input. A folder that already exists is not an error for create_directories.
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("molvex-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error_code overload is used because an exception leaving a destructor would
        // terminate the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Put(const std::string& name, const uint8_t* data, size_t size) const {
        const std::filesystem::path file = path_ / name;
        // Truncation makes each input replace the previous one of the same name, so a short input
        // is not followed by the tail of a longer one. The stream closes when the function
        // returns, so the bytes are on file before a reader opens the path.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return file.string();
    }

  private:
    std::filesystem::path path_;
};

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    // Created at the first input and shared by all later ones. Its destructor runs at normal exit
    // but not after std::abort, so the input that broke a promise stays on disk.
    static const ScratchFolder folder;
    return folder.Put(name, data, size);
}

// Low byte first, then the sign taken from bit 15: the bytes FE FF give 0xFFFE, which is -2.
int32_t Int16At(const uint8_t* at) {
    return static_cast<int16_t>(at[0] | (at[1] << 8));
}

// How many palette entries the readers promise to take from a file.
uint64_t EntriesRead(const BitmapInfoHeader& info) {
    // Above 8 bits a pixel no palette entry is expected, so the whole table must come out black.
    if (info.biBitCount > 8) return 0;
    const uint64_t full = uint64_t{1} << info.biBitCount;
    // A used count of zero, below zero, or at least the full size means the full table. At 4 bits,
    // 10 used gives 10 entries, while 0 or 300 gives 16.
    if (info.biClrUsed > 0 && static_cast<uint64_t>(info.biClrUsed) < full) {
        return static_cast<uint64_t>(info.biClrUsed);
    }
    return full;
}

// Recomputes from the raw input where each entry should lie and what it should hold, without using
// the reader's own position. It must be called only after ReadPalette has returned normally, since
// it takes the palette as completely read.
void CheckPalette(const uint8_t* data, size_t size, const BitmapInfoHeader& info,
                  const PaletteTable& palette) {
    const uint64_t entries = EntriesRead(info);
    // The palette follows the info header at its declared size, but a declared size below the
    // standard header is raised to it. Entry i then begins 4 * i bytes later, so entry 3 is 12
    // bytes in.
    const int64_t start = kFileHeaderBytes + std::max<int64_t>(info.biSize, kInfoHeaderBytes);
    for (uint64_t i = 0; i < palette.size(); ++i) {
        const PaletteEntry& entry = palette[i];
        if (i >= entries) {
            Check(entry == PaletteEntry{}, "entries past the palette read are black");
            continue;
        }
        // The palette was read in full, so these bytes are in the input.
        const int64_t offset = start + 4 * static_cast<int64_t>(i);
        Check(offset + 4 <= static_cast<int64_t>(size),
              "a palette read in full lies inside the file");
        // The check just before has already aborted if these four bytes would run past the input.
        const uint8_t* at = data + offset;
        Check(entry == PaletteEntry{at[0], at[1], at[2], at[3]},
              "a palette entry holds its file bytes in blue, green, red order");
    }
}

// ---- Rows ----

struct RowChoice {
    BitmapInfoHeader info;
    // Number of rows to ask for, 0 to 65535; the same value goes into info.biHeight.
    int32_t rows = 0;
    // Whether each row is also passed to UnpackRow after it is read.
    bool unpack = false;
};

// Widths cover negative and beyond the row buffer; bit counts the three read and
// two that are not; codings the two decoded (and now and then one that ends the
// program).
RowChoice ChooseRows(const uint8_t* head) {
    // Three of the eight slots are 8 bits, so that depth is drawn more often than the others.
    constexpr uint16_t kBitCounts[8] = {1, 4, 8, 8, 8, 2, 24, 0};
    RowChoice choice;
    choice.info.biSize = kInfoHeaderBytes;
    choice.info.biWidth = Int16At(head);
    // The top bit of byte 6 turns on scaling by 2^0 to 2^15. The extremes, 32767 * 32768 and
    // -32768 * 32768, still fit in 32 bits.
    if (head[6] & 0x80) choice.info.biWidth *= 1 << (head[6] & 0x0F);
    choice.rows = static_cast<uint16_t>(head[2] | (head[3] << 8));
    choice.info.biHeight = choice.rows;
    choice.info.biBitCount = kBitCounts[head[4] & 7];
    // Only the exact byte 0xFF selects coding 2; otherwise the low bit picks 0 or 1, so 0xFE gives
    // 0.
    choice.info.biCompression = head[5] == 0xFF ? 2 : head[5] & 1;
    choice.unpack = head[7] & 1;
    return choice;
}

// Reads the rows bottom-up by count and checks each against the file position before and after it.
// The caller passes the same bytes that were written to the path, which lets stored rows be
// compared directly with the input.
void ReadRows(const std::string& path, const RowChoice& choice, const uint8_t* rows,
              size_t rowBytes) {
    ByteFile file;
    file.Open(path);
    const BitmapInfoHeader& info = choice.info;
    const bool uncompressed = info.biCompression == 0;
    const int64_t stored = StoredRowBytes(info.biWidth, info.biBitCount);
    const bool readable = info.biBitCount == 1 || info.biBitCount == 4 || info.biBitCount == 8;
    // The row count may be far larger than the data, so the loop also stops at the end of the
    // file.
    for (int32_t y = choice.rows - 1; y >= 0; --y) {
        if (file.Eof()) break;
        const int64_t before = file.Position();
        ReadBitmapRow(file, info);
        const int64_t after = file.Position();
        Check(after >= before && after <= static_cast<int64_t>(rowBytes),
              "a row read moves forward inside the file");
        if (uncompressed) {
            // A bit count the reader does not handle (2, 24 or 0) must consume nothing, so the
            // position stays where it was.
            Check(after - before == (readable ? stored : 0),
                  "an uncompressed row is its stored length");
            // A row wider than rowBuffer is kept only up to the buffer's size, though the file
            // still advances by the full stored length. The position checks above ensure the
            // compared bytes lie inside the input.
            const auto kept = static_cast<size_t>(std::min<int64_t>(stored, kRowBufferSize));
            if (readable) {
                Check(std::memcmp(rowBuffer.data(), rows + before, kept) == 0,
                      "an uncompressed row is delivered as stored");
            }
        } else if (file.Carry().endOfBitmap) {
            break;
        }
        // Nothing about the unpacked pixels is checked here; the call is exercised for crashes and
        // sanitizer reports, including at negative and oversized widths.
        if (choice.unpack) UnpackRow(info.biBitCount, info.biWidth);
    }
    file.Close();
}

// ---- Numbers ----

// The grammar of a real as typed: digits, then a point with digits, then an
// exponent with digits, the last two optional.
bool LooksReal(std::string_view token) {
    // Compiled once, as building a regex is costly. The match covers the whole token, so "1e5" and
    // "-2.50" pass while ".5", "1." and "1 " do not.
    static const std::regex kReal("[+-]?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?");
    return std::regex_match(token.begin(), token.end(), kReal);
}

// A whole number: an optional sign, "$" for hexadecimal, then at least one digit;
// beyond 64 bits it saturates.
bool ExpectedInteger(std::string_view token, long long& value) {
    // The sign comes before the dollar: "-$FF" is -255, while "$-5" is refused.
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    int base = 10;
    if (!token.empty() && token[0] == '$') {
        base = 16;
        token.remove_prefix(1);
    }
    if (token.empty()) return false;
    // Every character is checked first because from_chars would stop quietly at the first bad one
    // and accept "12x" as 12.
    for (char c : token) {
        const bool digit = (c >= '0' && c <= '9') ||
                           (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit) return false;
    }
    unsigned long long magnitude = 0;
    const auto [end, error] =
        std::from_chars(token.data(), token.data() + token.size(), magnitude, base);
    // On overflow from_chars leaves magnitude at 0, so the error code, not the number, has to
    // decide saturation.
    const bool tooBig = error == std::errc::result_out_of_range;
    constexpr unsigned long long kLargest = std::numeric_limits<long long>::max();
    if (negative) {
        // The negative side reaches one further than the positive: a magnitude of 2^63 is exactly
        // the smallest long long. Negating in unsigned arithmetic avoids the signed overflow that
        // negating such a value would cause.
        value = tooBig || magnitude > kLargest + 1 ? std::numeric_limits<long long>::min()
                                                   : static_cast<long long>(0ULL - magnitude);
    } else {
        value = tooBig || magnitude > kLargest ? std::numeric_limits<long long>::max()
                                               : static_cast<long long>(magnitude);
    }
    return true;
}

// A real in fixed point: the digits asked for after the point, and within half of the
// last one (plus what 11 significant digits cannot hold) of the value.
void CheckFixedPoint(double value, int decimals) {
    // Infinities, which a typed exponent such as 1e999 can produce, and magnitudes above 1e30 are
    // left out.
    if (!std::isfinite(value) || std::fabs(value) > 1e30) return;
    const std::string text = FixedPoint(value, decimals);
    const size_t point = text.find('.');
    Check(decimals == 0 ? point == std::string::npos
                        : text.size() - point - 1 == static_cast<size_t>(decimals),
          "fixed point shows the decimals asked for");
    const double shown = std::strtod(text.c_str(), nullptr);
    // Half of the last decimal, widened slightly for floating-point error, plus a share of the
    // value itself. For 12.3456 at 3 decimals, 12.346 is off by 0.0004, within 0.0005.
    const double allowed = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(value) * 1e-10;
    Check(std::fabs(shown - value) <= allowed, "fixed point shows the value, rounded");
}

// Holds ParseInteger and ParseReal against the local grammars on the same token: first whether it
// is accepted, then the value. The value is compared only when the token is accepted, since a
// refused one leaves nothing defined to compare.
void CheckParsers(std::string_view token) {
    long long integer = 0;
    long long expected = 0;
    const bool parsed = ParseInteger(token, integer);
    Check(parsed == ExpectedInteger(token, expected), "a whole number is told from other text");
    if (parsed) Check(integer == expected, "a whole number has its value, saturated");

    // The regular expression is slow on long text; a typed line has at most 255.
    if (token.size() > 255) return;
    double real = 0;
    const bool isReal = ParseReal(token, real);
    Check(isReal == LooksReal(token), "a real is told from other text");
    if (isReal) {
        // strtod needs a terminating NUL, which a string_view does not promise.
        const std::string text(token);
        const double reference = std::strtod(text.c_str(), nullptr);
        Check(real == reference || (std::isnan(real) && std::isnan(reference)),
              "a real has the value of its digits");
        for (int decimals : {0, 3, 12}) CheckFixedPoint(real, decimals);
    }
}

}  // namespace

// Reads in file order, headers then palette, and checks the two promises separately: an accepted
// header has values within the readers' limits, and the palette matches the input. The palette is
// read for refused headers too, so odd bit counts and header sizes reach ReadPalette. A ProgramEnd
// on a short file skips the remaining checks.
void RunHeaderAndPalette(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("HEADERS.BMP", data, size);
    try {
        ByteFile file;
        file.Open(path);
        ImageHeader header;
        ReadFileHeader(file, header.file);
        ReadInfoHeader(file, header.info);
        const std::string reason = RefusalReason("HEADERS.BMP", header.info);
        if (reason.empty()) {
            const BitmapInfoHeader& info = header.info;
            Check(info.biWidth >= 1 && info.biWidth <= 4096 && info.biHeight >= 0 &&
                      info.biHeight <= 32768 && info.biSize >= 40 &&
                      (info.biCompression == 0 || info.biCompression == 1) &&
                      (info.biBitCount == 1 || info.biBitCount == 4 || info.biBitCount == 8),
                  "a picture taken for use is one the readers handle");
        }
        PaletteTable palette;
        // A filler that is not black shows up any entry past the palette that the reader forgot to
        // clear.
        palette.fill(PaletteEntry{0xA5, 0xA5, 0xA5, 0xA5});
        ReadPalette(file, header.info, palette);
        CheckPalette(data, size, header.info, palette);
        if (reason.empty()) file.Seek(header.file.bfOffBits);
        file.Close();
    } catch (const ProgramEnd&) {
    }
}

void RunRowReader(const uint8_t* data, size_t size) {
    constexpr size_t kChoiceBytes = 8;
    if (size < kChoiceBytes) return;
    const RowChoice choice = ChooseRows(data);
    const uint8_t* rows = data + kChoiceBytes;
    const size_t rowBytes = size - kChoiceBytes;
    const std::string path = WriteInput("ROWS.BMP", rows, rowBytes);
    // The pair lives outside this function, so it is reset to keep one input's leftover run from
    // changing the next input's rows, which would make a saved crash fail to replay.
    rlePair = RlePair{};
    try {
        ReadRows(path, choice, rows, rowBytes);
    } catch (const ProgramEnd&) {
    }
}

void RunColorMap(const uint8_t* data, size_t size) {
    // The loader takes its file name from the settings, not from an argument.
    settings.colorMapName = WriteInput("FUZZ.MAP", data, size);
    HeadlessPlatform platform;
    try {
        if (!GraphicsActive()) {
            // The key is queued before StartGraphics so that a prompt there finds an answer.
            // Graphics stay active between inputs, so later runs skip this step.
            platform.Keys("0");
            StartGraphics();
        }
        // The display and the table start out agreeing, so any entry set since must
        // agree as well.
        for (int i = 0; i < 256; ++i) SetDisplayColour(i, 0, 0, 0);
        LoadColorMap();
    } catch (const ProgramEnd&) {
    }
    // Runs even when the load ended the program midway: entries set before that point must already
    // agree on both sides.
    if (GraphicsActive()) {
        const auto& display = ScreenBuffer().Palette();
        for (size_t i = 0; i < screenPalette.size(); ++i) {
            const PaletteEntry& entry = screenPalette[i];
            Check(entry.reserved == 0, "a colour set from a map has reserved 0");
            // The display holds 6 bits a channel, so the 8-bit value loses its two lowest bits:
            // 255 shows as 63 and 200 as 50.
            Check(display[i] == Rgb6{static_cast<uint8_t>(entry.red >> 2),
                                     static_cast<uint8_t>(entry.green >> 2),
                                     static_cast<uint8_t>(entry.blue >> 2)},
                  "the display and screenPalette agree entry by entry");
        }
    }
    // The listing reads the same entries and then waits for one key.
    platform.Key(' ');
    try {
        ShowColorMapValues();
    } catch (const ProgramEnd&) {
    }
}

void RunNumberReader(const uint8_t* data, size_t size) {
    if (size == 0) return;
    // The first byte is kept back as a choice: odd reads a real at the prompt, even a whole
    // number. The parsers get the rest unchanged, line ends included.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckParsers(text);

    // Typed at a prompt, a line end being Enter; with the keys used up the read
    // ends as Control-Break.
    HeadlessPlatform platform;
    // The cast keeps bytes above 127 from becoming negative key codes.
    for (char c : text) platform.Key(c == '\n' ? 13 : static_cast<unsigned char>(c));
    platform.Key(13);
    try {
        if (data[0] & 1) {
            const double value = ReadReal();
            (void)value;
        } else {
            const long long value = ReadInteger();
            (void)value;
        }
    } catch (const ProgramEnd& end) {
        Check(end.exitCode == dos::kInvalidNumericFormat || end.exitCode == 255,
              "a prompt ends the program only for text that is no number, or a break");
    }
}

void RunCommandLine(const uint8_t* data, size_t size) {
    // No bytes means no arguments, but any input has at least one, possibly empty. "a", NUL, "b"
    // gives two arguments, and a trailing NUL adds an empty last one.
    std::vector<std::string> arguments(size == 0 ? 0 : 1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    const cli::ParseResult result = cli::ParseCommandLine(arguments);
    // Parsing twice would reveal state carried from one call to the next.
    const cli::ParseResult again = cli::ParseCommandLine(arguments);
    Check(again.error == result.error && again.line.jobs.size() == result.line.jobs.size(),
          "the same command line parses the same way");
    if (!result.error.empty()) return;
    const cli::CommandLine& line = result.line;
    const cli::HideOptions& options = line.options;
    // Converting to the 6-byte real and back must change nothing, so the parser has to hand over a
    // value already rounded to that format.
    Check(options.zScale >= 0 && options.zScale <= 2 && ToReal48(options.zScale) == options.zScale,
          "the depth multiplier is a value of the setting's real format, 0 to 2");
    Check(options.symmetry == "LTR" || options.symmetry == "SYMM" || options.symmetry == "RTL",
          "the symmetry is one the menu offers");
    Check(!options.mode || (*options.mode >= 0 && *options.mode <= 6), "the mode is 0 to 6");
    Check(options.randomDigit >= 0 && options.randomDigit <= 8, "a random palette's key is 0..8");
    Check(options.palette != cli::PaletteChoice::kColourMap || !options.colourMapFile.empty(),
          "a colour-map palette names its file");
    // Help and version requests need no job, so the job promises below apply only without them.
    if (line.help || line.version) return;
    Check(!line.jobs.empty(), "a valid line has a depth image to hide");
    for (const cli::Job& job : line.jobs) {
        // With an output folder each name must be derived from its depth image; without one, the
        // test passes at once and the single job keeps its own name.
        Check(line.outDir.empty() ||
                  job.output == cli::BatchOutputName(line.outDir, job.depth, line.batchFormat),
              "a batch output is named after its depth image, inside the folder");
        Check(cli::IsStream(job.output) || cli::FormatNamed(job.output).has_value(),
              "every output but a stream has a name that says its format");
    }
    Check(!line.outDir.empty() || line.jobs.size() == 1, "without a folder there is one job");
}

// Names are matched exactly, case included. Any other name gives nullptr, so a caller must test
// the result before calling it.
Entry EntryNamed(std::string_view target) {
    if (target == "headers") return RunHeaderAndPalette;
    if (target == "rows") return RunRowReader;
    if (target == "color_map") return RunColorMap;
    if (target == "numbers") return RunNumberReader;
    if (target == "picture_reader") return RunPictureReader;
    if (target == "colour_reduction") return RunColourReduction;
    if (target == "gif_writer") return RunGifWriter;
    if (target == "cli_options") return RunCommandLine;
    if (target == "model_loader") return RunModelLoader;
    return nullptr;
}

}  // namespace molvex::fuzz
