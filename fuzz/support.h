// Helpers shared by the fuzz targets.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// A failed property traps, after naming itself: a bare trap leaves only a stack.
#define FUZZ_CHECK(condition)                                                                         \
    do {                                                                                              \
        if (!(condition)) {                                                                           \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s at %s:%d\n", #condition, __FILE__, __LINE__); \
            __builtin_trap();                                                                         \
        }                                                                                             \
    } while (0)

#define FUZZ_FAIL(what)                                                                                  \
    do {                                                                                                 \
        std::fprintf(stderr, "FUZZ_FAIL: %s at %s:%d\n", std::string(what).c_str(), __FILE__, __LINE__); \
        __builtin_trap();                                                                                \
    } while (0)

namespace fuzz {

// A private folder for the files a target writes, removed at a normal exit. It
// lies under $TMPDIR, else on the RAM disk /dev/shm when there is one, so that
// the many small writes and syncs stay cheap.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string base = "/tmp";
        if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
            base = tmp;
        } else if (struct stat info{}; ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)) {
            base = "/dev/shm";
        }
        std::string path = base + "/tavrik-fuzz-XXXXXX";
        if (::mkdtemp(path.data()) == nullptr) {
            std::perror(("mkdtemp " + path).c_str());
            std::abort();
        }
        return path;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)cleanup;
    return folder;
}

// Writes a whole file or aborts: a target that cannot write its input tests nothing.
inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    ::close(fd);
}

// Every line break CR LF: a CR LF pair, a lone CR and a lone LF are one break each.
template <typename Char>
std::basic_string<Char> WithCrLf(std::basic_string_view<Char> s) {
    std::basic_string<Char> out;
    out.reserve(s.size() * 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == Char('\r')) {
            if (i + 1 < s.size() && s[i + 1] == Char('\n')) ++i;
            out += Char('\r');
            out += Char('\n');
        } else if (s[i] == Char('\n')) {
            out += Char('\r');
            out += Char('\n');
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace fuzz
