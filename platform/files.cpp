/*
 * Reads and writes files under DOS-style names and ends the program with a run-time error when an
 * open, read or write fails. A ByteFile stands on the null device, a vector in memory or a stdio
 * stream, chosen by Open or Create after Reset has cleared the previous state. Reads come from a
 * block buffer that Fill reloads; writes go to the vector or through stdio. TextReader loads its
 * text and closes the file before any number is parsed. TextWriter gathers text in front of a
 * ByteFile, so its Close must be called for the last piece to be written.
 */
#include "platform/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/memory_files.h"
#include "platform/program_end.h"

namespace molvex {

namespace {

// Rows are read and written a byte or a run at a time; a large buffer keeps that
// from turning into a system call per byte.
constexpr size_t kFileBufferBytes = 64 * 1024;
// A colour map is a few kilobytes; anything past this is not one.
constexpr size_t kMaxTextBytes = 16 * 1024 * 1024;
constexpr size_t kTextWriterChunk = 4096;

bool IsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Linux says "no such entry" for a missing folder too; DOS tells the two apart.
int OpenErrorFor(const std::string& path, int err) {
    if (err != ENOENT) return DosErrorFromErrno(err);
    const std::string folder = SplitFolder(path).folder;
    // For "MAPS\A.MAP" a missing MAPS folder gives path not found; if the folder exists, the file
    // itself is what is missing.
    return folder.empty() || IsDirectory(folder) ? dos::kFileNotFound : dos::kPathNotFound;
}

}  // namespace

bool IsNullDeviceName(std::string_view name) {
    return SameNameIgnoringCase(name, "NUL");
}

std::string DiskNameFor(std::string_view name) {
    const NameParts parts = SplitFolder(name);
    const std::string exact = JoinFolder(parts.folder, parts.entry);
    if (parts.entry.empty()) return exact;
    std::error_code error;
    // symlink_status looks at the entry itself, so a link whose target is missing still counts as
    // an exact match and ends the search.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;

    const std::filesystem::path folder = parts.folder.empty() ? "." : parts.folder;
    std::string best;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (!SameNameIgnoringCase(entry, parts.entry)) continue;
        // Keeps the smallest match in listing order, so the choice does not depend on directory
        // order: for "map.dat", "MAP.DAT" wins over "Map.dat".
        if (best.empty() || ListingOrder(entry, best)) best = std::move(entry);
    }
    return best.empty() ? exact : JoinFolder(parts.folder, best);
}

// ---- ByteFile ----

ByteFile::~ByteFile() {
    // Close() is the normal path and reports a failed flush; here it can only be
    // dropped, since a destructor runs while the program may already be ending.
    if (file_) std::fclose(file_);
}

void ByteFile::Reset(std::string_view name, bool writing) {
    // A file still open is closed as Close() would, its failures reported.
    if (file_ || memory_) Close();
    null_ = false;
    memory_ = nullptr;
    memoryAt_ = 0;
    writing_ = writing;
    // Set after the Close above, so that a failure in closing is reported under the old file's
    // name.
    name_ = std::string(name);
    bufferPos_ = bufferEnd_ = 0;
    bufferStart_ = 0;
    carry_ = RowCarry{};
}

void ByteFile::Attach(std::FILE* file) {
    file_ = file;
    if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kFileBufferBytes);
    // setvbuf has to come before any other operation on the stream. A written stream borrows
    // buffer_, which must therefore outlive it; a read stream gets no stdio buffer, because Fill
    // already reads in large blocks.
    if (writing_) {
        std::setvbuf(file_, reinterpret_cast<char*>(buffer_.get()), _IOFBF, kFileBufferBytes);
    } else {
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
}

void ByteFile::Open(std::string_view name) {
    Reset(name, false);
    if (IsNullDeviceName(name)) {
        null_ = true;
        return;
    }
    if ((memory_ = MemoryFile(name_))) {
        // Attach is not called for a file in memory, yet Fill copies its blocks into this buffer
        // too.
        if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kFileBufferBytes);
        return;
    }
    const std::string path = DiskNameFor(name);
    // On Linux fopen can open a directory for reading and only the later read fails, so it is
    // refused here.
    if (IsDirectory(path)) Fail(dos::kAccessDenied, "opening");
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) Fail(OpenErrorFor(path, errno), "opening");
    Attach(file);
}

void ByteFile::Create(std::string_view name) {
    Reset(name, true);
    if (IsNullDeviceName(name)) {
        null_ = true;
        return;
    }
    if ((memory_ = MemoryFile(name_))) {
        memory_->clear();
        return;
    }
    // An existing file in another case is the one replaced, as on a DOS disk.
    const std::string path = DiskNameFor(name);
    if (IsDirectory(path)) Fail(dos::kAccessDenied, "creating");
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) Fail(OpenErrorFor(path, errno), "creating");
    Attach(file);
}

bool ByteFile::Fill() {
    // Steps past the block just used up, so Fill may be called only once bufferPos_ has reached
    // bufferEnd_. After a full first block the start moves from 0 to 65536; at the end of the file
    // bufferEnd_ is 0 and further calls leave it in place.
    bufferStart_ += static_cast<int64_t>(bufferEnd_);
    bufferPos_ = 0;
    if (memory_) {
        // A Seek may have gone past the end; the limit then yields an empty block instead of an
        // offset outside the vector.
        const size_t at = std::min(static_cast<size_t>(bufferStart_), memory_->size());
        bufferEnd_ = std::min(kFileBufferBytes, memory_->size() - at);
        std::memcpy(buffer_.get(), memory_->data() + at, bufferEnd_);
        return bufferEnd_ > 0;
    }
    bufferEnd_ = std::fread(buffer_.get(), 1, kFileBufferBytes, file_);
    return bufferEnd_ > 0;
}

void ByteFile::ReadExact(void* buffer, size_t count) {
    if (count == 0) return;
    if (ReadSome(buffer, count) < count) Fail(dos::kDiskReadError, "reading");
}

size_t ByteFile::ReadSome(void* buffer, size_t count) {
    // The null device, a closed file and a file being written all read as empty here; ReadExact
    // turns the shortfall into error 100.
    if (null_ || !Opened() || writing_) return 0;
    auto* to = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (bufferPos_ == bufferEnd_ && !Fill()) break;
        const size_t n = std::min(count - done, bufferEnd_ - bufferPos_);
        std::memcpy(to + done, buffer_.get() + bufferPos_, n);
        bufferPos_ += n;
        done += n;
    }
    return done;
}

uint8_t ByteFile::ReadByteSlow() {
    if (null_ || !Opened() || writing_ || (bufferPos_ == bufferEnd_ && !Fill())) {
        Fail(dos::kDiskReadError, "reading");
    }
    return buffer_[bufferPos_++];
}

void ByteFile::Write(const void* buffer, size_t count) {
    if (null_ || count == 0) return;
    if (!Opened() || !writing_) Fail(dos::kAccessDenied, "writing");
    if (memory_) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Writing beyond the end after a Seek fills the gap with zeros: with 10 bytes held, 5
        // bytes written at 20 make the size 25.
        if (memory_->size() < memoryAt_ + count) memory_->resize(memoryAt_ + count);
        std::copy_n(bytes, count, memory_->begin() + static_cast<ptrdiff_t>(memoryAt_));
        memoryAt_ += count;
        return;
    }
    if (std::fwrite(buffer, 1, count, file_) < count) Fail(dos::kDiskWriteError, "writing");
}

void ByteFile::Flush() {
    if (file_ && writing_ && std::fflush(file_) != 0) Fail(dos::kDiskWriteError, "writing");
}

void ByteFile::Seek(int64_t position) {
    // Comes before the null test, so the decoder's carry is dropped for the null device as well.
    carry_ = RowCarry{};
    if (null_) return;
    if (!Opened()) Fail(dos::kInvalidHandle, "seeking in");
    if (position < 0) Fail(DosErrorFromErrno(EINVAL), "seeking in");
    // A move inside the block in hand (the pattern going back to its first row, say)
    // needs no system call.
    if (!writing_ && position >= bufferStart_ &&
        position <= bufferStart_ + static_cast<int64_t>(bufferEnd_)) {
        // The position just after the block is accepted too: the buffer then counts as used up,
        // and the next Fill loads from there. With a block starting at 65536, a move to 65600 sets
        // bufferPos_ to 64.
        bufferPos_ = static_cast<size_t>(position - bufferStart_);
        return;
    }
    if (memory_) {
        memoryAt_ = static_cast<size_t>(position);
    } else {
        // Flushing first reports pending bytes that cannot be stored as a write error, not as a
        // failed seek. It does nothing for a file being read.
        Flush();
        errno = 0;
        if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) {
            Fail(DosErrorFromErrno(errno), "seeking in");
        }
    }
    // The new start and the empty buffer belong together: Fill adds bufferEnd_, now 0, and so
    // loads from exactly this position.
    bufferStart_ = position;
    bufferPos_ = bufferEnd_ = 0;
}

int64_t ByteFile::Position() const {
    if (null_ || !Opened()) return 0;
    // The stream itself stands at the end of the buffered block, so ftello would give too large a
    // position while reading.
    if (!writing_) return bufferStart_ + static_cast<int64_t>(bufferPos_);
    if (memory_) return static_cast<int64_t>(memoryAt_);
    return static_cast<int64_t>(ftello(file_));
}

int64_t ByteFile::Size() {
    if (memory_) return static_cast<int64_t>(memory_->size());
    if (null_ || !file_) return 0;
    // fstat sees only bytes already handed to the system, not those waiting in the stdio buffer.
    Flush();
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0) return 0;
    return static_cast<int64_t>(status.st_size);
}

bool ByteFile::EofSlow() {
    if (null_ || !Opened()) return true;
    if (writing_) return Position() >= Size();
    // The end is found only by trying to load more; a block that does arrive stays buffered for
    // the next read.
    return bufferPos_ == bufferEnd_ && !Fill();
}

void ByteFile::Close() {
    if (!file_) {
        null_ = false;
        memory_ = nullptr;
        bufferPos_ = bufferEnd_ = 0;
        return;
    }
    std::FILE* file = file_;
    // Cleared before anything can fail, so that neither a later Close nor the destructor closes
    // the same stream twice.
    file_ = nullptr;
    bufferPos_ = bufferEnd_ = 0;
    // Flushed separately from fclose, so that a full disk is reported as error 101 and not as a
    // failure to close.
    const bool flushed = !writing_ || std::fflush(file) == 0;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (!flushed) Fail(dos::kDiskWriteError, "writing");
    if (!closed) Fail(DosErrorFromErrno(closeError), "closing");
}

void ByteFile::Fail(int code, std::string_view operation) const {
    RuntimeError(code, std::string(operation) + " " + name_);
}

// ---- TextReader ----

void TextReader::Open(std::string_view name) {
    name_ = std::string(name);
    text_.clear();
    ByteFile file;
    file.Open(name);
    const auto size = static_cast<size_t>(std::max<int64_t>(file.Size(), 0));
    text_.resize(std::min(size, kMaxTextBytes));
    // Cuts the text to the bytes that really arrived, in case the file gave fewer than its size
    // promised.
    text_.resize(file.ReadSome(text_.data(), text_.size()));
    file.Close();
    // Made last, because it points into text_ and a later resize could move the characters.
    numbers_ = NumberText(text_);
}

bool TextReader::Eof() const {
    return numbers_.Eof();
}

long long TextReader::ReadInteger() {
    const std::optional<long long> value = numbers_.ReadInteger();
    if (!value) FailOnNumber();
    return *value;
}

void TextReader::ReadLn() {
    numbers_.ReadLn();
}

void TextReader::FailOnNumber() const {
    RuntimeError(dos::kInvalidNumericFormat, "reading " + name_);
}

void TextReader::Close() {
    text_.clear();
    // Replaced together with the text, since the old reader points into it.
    numbers_ = NumberText();
}

// ---- TextWriter ----

void TextWriter::Create(std::string_view name) {
    pending_.clear();
    file_.Create(name);
}

void TextWriter::Write(std::string_view text) {
    pending_ += text;
    // Short pieces are gathered until 4096 bytes are pending; the whole string then goes out in
    // one write, however far it exceeds that.
    if (pending_.size() >= kTextWriterChunk) {
        file_.Write(pending_.data(), pending_.size());
        pending_.clear();
    }
}

void TextWriter::WriteInt(long long value) {
    Write(std::to_string(value));
}

void TextWriter::WriteLn() {
    Write("\r\n");
}

void TextWriter::Close() {
    file_.Write(pending_.data(), pending_.size());
    pending_.clear();
    file_.Close();
}

}  // namespace molvex
