#include "toolkit/runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <utility>

#include "toolkit/errors.h"
#include "toolkit/file_descriptor.h"
#include "toolkit/large_buffer.h"

namespace tavrik {

namespace {

// read() until `size` bytes arrived or the file ended; -1 with errno on failure.
ssize_t ReadFully(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

std::string ExtractFileExt(std::string_view fileName) {
    const std::size_t pos = fileName.find_last_of(".\\:/");
    if (pos == std::string_view::npos || fileName[pos] != '.') return {};
    return std::string(fileName.substr(pos));
}

std::string IntToStr(int value) { return std::to_string(value); }

int StrToInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) throw EConvertError::NotAnInteger(std::string(text));
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') throw EConvertError::NotAnInteger(std::string(text));
        value = value * 10 + (c - '0');
        if (value > std::int64_t{INT32_MAX} + 1) throw EConvertError::NotAnInteger(std::string(text));
    }
    if (negative) value = -value;
    if (value > INT32_MAX) throw EConvertError::NotAnInteger(std::string(text));
    return static_cast<int>(value);
}

std::string HexDigits(std::uint64_t value, int minDigits) {
    char buffer[16];
    char* first = std::end(buffer);
    do {
        *--first = HexDigit(static_cast<unsigned>(value));
        value >>= 4;
    } while (value != 0);
    const auto length = static_cast<int>(std::end(buffer) - first);
    std::string out(static_cast<std::size_t>(std::max(minDigits - length, 0)), '0');
    out.append(first, std::end(buffer));
    return out;
}

std::string IntToHex(int value, int digits) { return HexDigits(static_cast<std::uint32_t>(value), digits); }

std::string ExpandFileName(std::string_view path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
    return ec ? std::string(path) : absolute.string();
}

namespace {
// strerror_r as glibc has it returns the text; as POSIX and musl have it, it fills the buffer.
[[maybe_unused]] const char* ErrorTextOf(const char* text, const char*) { return text; }
[[maybe_unused]] const char* ErrorTextOf(int, const char* buffer) { return buffer; }
}  // namespace

std::string OsErrorText(int errnoValue) {
    char buffer[256] = "";
    std::string text = ErrorTextOf(::strerror_r(errnoValue, buffer, sizeof buffer), buffer);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '.'))
        text.pop_back();
    return text;
}

namespace {

const FileSnapshot* activeSnapshot = nullptr;

}  // namespace

const FileSnapshot* FileSnapshot::Of(const std::string& path, std::size_t limit) {
    const FileSnapshot* snapshot = activeSnapshot;
    if (snapshot == nullptr || limit > snapshot->limit_) return nullptr;
    // Most reads name it as given or expanded; only another name is expanded, which asks for the current folder.
    const bool same = path == snapshot->given_ || path == snapshot->path_ || ExpandFileName(path) == snapshot->path_;
    return same ? snapshot : nullptr;
}

FileSnapshot::FileSnapshot(const std::string& path, std::size_t limit)
    : FileSnapshot(path, limit, ReadWholeFile(path, limit)) {}

FileSnapshot::FileSnapshot(const std::string& path, std::size_t limit, std::string bytes)
    : given_(path), path_(ExpandFileName(path)), limit_(limit), bytes_(std::move(bytes)) {
    activeSnapshot = this;
}

FileSnapshot::~FileSnapshot() { activeSnapshot = nullptr; }

std::vector<std::uint8_t> BlockRead(const std::string& path, std::size_t maxBytes) {
    if (const FileSnapshot* snapshot = FileSnapshot::Of(path, maxBytes)) {
        const std::string& bytes = snapshot->Bytes();
        return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(maxBytes, bytes.size()))};
    }
    // Non-blocking, so that a FIFO put in the file's place cannot hang the program.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throw EInOutError::FromErrno(errno);
    std::vector<std::uint8_t> buffer(maxBytes);
    const ssize_t got = ReadFully(fd.get(), reinterpret_cast<char*>(buffer.data()), maxBytes);
    if (got < 0) throw EInOutError::FromErrno(errno);
    buffer.resize(static_cast<std::size_t>(got));
    return buffer;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

namespace {

// OpenRegularFile, with what fstat says of the file.
int OpenRegularFile(const std::string& path, struct stat& info) {
    // The full path is only for the message, so it is worked out only on a failure.
    const auto fail = [&path](const std::string& reason) { throw EFOpenError(ExpandFileName(path), reason); };
    // Only regular files: a FIFO would block the open, a device such as
    // /dev/zero would be read until memory runs out. O_NONBLOCK keeps the open
    // of a FIFO from waiting for a writer; it does nothing to a regular file.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) fail(OsErrorText(errno));
    if (::fstat(fd.get(), &info) != 0) fail(OsErrorText(errno));
    if (S_ISDIR(info.st_mode)) fail(OsErrorText(EISDIR));
    if (!S_ISREG(info.st_mode)) fail("Not a regular file");
    return fd.Release();
}

}  // namespace

int OpenRegularFile(const std::string& path) {
    struct stat info {};
    return OpenRegularFile(path, info);
}

std::string ReadWholeFile(const std::string& path, std::size_t limit) {
    if (const FileSnapshot* snapshot = FileSnapshot::Of(path, limit)) {
        const std::string& bytes = snapshot->Bytes();
        return bytes.substr(0, limit == SIZE_MAX ? bytes.size() : std::min(bytes.size(), limit + 1));
    }
    const auto fail = [&path](const std::string& reason) { throw EFOpenError(ExpandFileName(path), reason); };
    struct stat info {};
    FileDescriptor fd(OpenRegularFile(path, info));

    std::string content;
    // The size the file has now is read at once; only a file that claims no
    // size (those of /proc do) is read on in chunks until its end.
    const std::size_t cap = limit == SIZE_MAX ? limit : limit + 1;  // one byte more tells a larger file
    const auto size = std::min(static_cast<std::size_t>(info.st_size), cap);
    std::size_t chunk = size > 0 ? size : 65536;
    ReserveLarge(content, chunk, chunk);
    for (;;) {
        const std::size_t old = content.size();
        content.resize(old + chunk);
        const ssize_t got = ReadFully(fd.get(), content.data() + old, chunk);
        if (got < 0) fail(OsErrorText(errno));
        content.resize(old + static_cast<std::size_t>(got));
        if (size > 0 || static_cast<std::size_t>(got) < chunk || content.size() >= cap) break;
    }
    if (content.size() > cap) content.resize(cap);
    return content;
}

void ReadInPieces(const std::string& path, std::size_t pieceSize, const std::function<bool(std::string_view)>& each) {
    FileDescriptor fd(OpenRegularFile(path));
    std::string piece(pieceSize, '\0');
    for (;;) {
        const ssize_t got = ReadFully(fd.get(), piece.data(), piece.size());
        if (got < 0) throw EFOpenError(ExpandFileName(path), OsErrorText(errno));
        if (got == 0 || !each(std::string_view(piece.data(), static_cast<std::size_t>(got)))) return;
    }
}

}  // namespace tavrik
