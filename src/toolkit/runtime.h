#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The extension of a file name: from its last "." to the end, dot included, or
// empty when a folder separator ("\", ":" or "/") follows that dot or there is none.
std::string ExtractFileExt(std::string_view fileName);

// Decimal text without sign for non-negative values, separators or leading zeros.
std::string IntToStr(int value);

// Decimal text (an optional sign, then digits) to a 32-bit integer; anything else
// raises EConvertError with the text in its message.
int StrToInt(std::string_view text);

// The upper-case hex digit of the low four bits.
constexpr char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

// Upper-case hex digits, with leading zeros up to minDigits.
std::string HexDigits(std::uint64_t value, int minDigits);

// Upper-case hexadecimal of the value's 32 bits, left-padded with 0 to at least
// `digits` digits.
std::string IntToHex(int value, int digits);

// The path made absolute against the current folder; used in messages and kept
// for later opens, so it is not normalised (a ".." may follow a symlink).
std::string ExpandFileName(std::string_view path);

// The system's description of an errno value, without trailing blanks, line
// breaks and periods (the error box adds its own period).
std::string OsErrorText(int errnoValue);

// Untyped block read: up to maxBytes from the start of the file. A short read is
// no error; a failing open or read raises EInOutError.
std::vector<std::uint8_t> BlockRead(const std::string& path, std::size_t maxBytes);

// Writes all of `bytes` to `fd`, through interrupted and partial writes. False,
// with errno set, when a write fails; a write that takes nothing fails with
// ENOSPC rather than being repeated forever.
bool WriteAll(int fd, std::string_view bytes);

// A descriptor of a regular file opened for reading, for the caller to close.
// A failing open, a folder, a device or a FIFO raise EFOpenError with the full path.
int OpenRegularFile(const std::string& path);

// The whole of a regular file, or its first limit + 1 bytes when it holds more:
// the caller then knows that it is too large without reading it all. The errors
// of OpenRegularFile, and EFOpenError for a failing read.
std::string ReadWholeFile(const std::string& path, std::size_t limit = SIZE_MAX);

// Hands a regular file over in pieces of up to `pieceSize` bytes, until its end
// or until `each` returns false, with the errors of ReadWholeFile.
void ReadInPieces(const std::string& path, std::size_t pieceSize, const std::function<bool(std::string_view)>& each);

// A file read once for every step that reads it: while one lives,
// ReadWholeFile and BlockRead of the same file, by any name that expands to
// the same path, take the bytes read here, up to `limit` + 1 as ReadWholeFile
// gives them, so that the file cannot change between one step and the next.
// The errors of ReadWholeFile. One at a time.
class FileSnapshot {
public:
    FileSnapshot(const std::string& path, std::size_t limit);
    // Serves `bytes` as the file's, whether a file of that name exists or not:
    // a file made in memory opens as the file it would be.
    FileSnapshot(const std::string& path, std::size_t limit, std::string bytes);
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    const std::string& Bytes() const { return bytes_; }

    // The live snapshot of `path` that holds a read of up to `limit` + 1 bytes, if any.
    static const FileSnapshot* Of(const std::string& path, std::size_t limit);

private:
    std::string given_;  // as given
    std::string path_;   // expanded
    std::size_t limit_;
    std::string bytes_;
};

}  // namespace tavrik
