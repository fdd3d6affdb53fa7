#pragma once
// Byte files and text files with DOS semantics: the name NUL (in any case) is an
// empty file that swallows writes; other names find an existing file without
// regard to case; every failure ends the program with the run-time error report.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_text.h"

namespace molvex {

bool IsNullDeviceName(std::string_view name);
// The name on disk for a name as typed: the entry that matches exactly, else the
// first that matches ignoring case in sorted order, else the name unchanged.
std::string DiskNameFor(std::string_view name);

// What a run-length coded bitmap's decoder carries from one row to the next, kept
// with the open file because depth and pattern rows are read in turn.
struct RowCarry {
    int32_t blankRows = 0;    // whole rows of index 0 a vertical delta still owes
    int32_t startColumn = 0;  // where decoding resumes in the row after them
    // The last row read delivered nothing because the bitmap had ended (its
    // end-of-bitmap pair, or the end of the file).
    bool endOfBitmap = false;
    bool ended = false;  // the end-of-bitmap pair has been met: no rows follow it
};

class ByteFile {
  public:
    ByteFile() = default;
    ~ByteFile();
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    void Open(std::string_view name);            // existing file, for reading
    void Create(std::string_view name);          // create or truncate, for writing
    void ReadExact(void* buffer, size_t count);  // fewer bytes fail with 100
    // Reads up to count bytes; returns how many (never fails for a short file).
    size_t ReadSome(void* buffer, size_t count);
    // Fails with 100 at the end. The common case stays in the caller's loop.
    uint8_t ReadByte() { return bufferPos_ < bufferEnd_ ? buffer_[bufferPos_++] : ReadByteSlow(); }
    void Write(const void* buffer, size_t count);  // fails with 101
    void Seek(int64_t position);                   // also forgets the row decoder's carry
    int64_t Position() const;
    int64_t Size();
    bool Eof() { return bufferPos_ < bufferEnd_ ? false : EofSlow(); }
    void Close();
    bool IsOpen() const { return Opened() || null_; }
    const std::string& Name() const { return name_; }
    RowCarry& Carry() { return carry_; }

  private:
    bool Opened() const { return file_ != nullptr || memory_ != nullptr; }
    void Reset(std::string_view name, bool writing);
    void Attach(std::FILE* file);
    bool Fill();  // the next block of a file being read; false at its end
    uint8_t ReadByteSlow();
    bool EofSlow();
    void Flush();  // a buffer that cannot be written out is a failed write
    [[noreturn]] void Fail(int code, std::string_view operation) const;
    std::FILE* file_ = nullptr;
    // A file in memory (platform/memory_files.h) in place of file_; writes go at
    // memoryAt_, reads through the buffer as from a file.
    std::vector<uint8_t>* memory_ = nullptr;
    size_t memoryAt_ = 0;
    bool null_ = false;
    bool writing_ = false;
    std::string name_;
    // Reading goes through this buffer (bufferStart_ is the file position of its
    // first byte); writing through the stdio stream, which is given it.
    std::unique_ptr<uint8_t[]> buffer_;
    size_t bufferPos_ = 0;
    size_t bufferEnd_ = 0;
    int64_t bufferStart_ = 0;
    RowCarry carry_;
};

// A text file read as the colour-map reader and the prompts read numbers.
class TextReader {
  public:
    TextReader() = default;
    // The number reading points into the text.
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    void Open(std::string_view name);
    // The whole text as loaded (at most its first 16 MiB).
    const std::string& Text() const { return text_; }
    // End of text: no more characters, or a Ctrl-Z.
    bool Eof() const;
    // Skips blanks (codes 32 and below, line ends included), then reads the run of
    // characters above 32 as a whole number. At the end of the text the number is
    // 0. Text that is no number ends the program with 106.
    long long ReadInteger();
    void ReadLn();  // skips the rest of the line, with its line end (CR, LF or CR LF)
    // Ends the program with 106, as text that is no number does.
    [[noreturn]] void FailOnNumber() const;
    void Close();

  private:
    std::string text_;
    NumberText numbers_;
    std::string name_;
};

class TextWriter {
  public:
    void Create(std::string_view name);
    void Write(std::string_view text);
    void WriteInt(long long value);
    void WriteLn();  // CR LF
    void Close();

  private:
    ByteFile file_;
    std::string pending_;
};

}  // namespace molvex
