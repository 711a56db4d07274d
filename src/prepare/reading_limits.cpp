#include "prepare/reading_limits.h"

#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <algorithm>

namespace tavrik {
namespace {

// Read by a signal handler: fixed storage, filled before the limits are set.
char gTooSlow[4096];
char gTooLarge[4096];
rlimit gSavedCpu{};
rlimit gSavedData{};
guint gGlibHandler = 0;

void Copy(char (&to)[4096], const std::string& line) {
    const std::size_t size = std::min(line.size(), sizeof to - 1);
    std::memcpy(to, line.data(), size);
    to[size] = '\0';
}

[[noreturn]] void Report(const char* line) {
    // Whatever the write gives, the process ends here.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
    ::_exit(1);
}

void OnProcessorTime(int) { Report(gTooSlow); }

// GLib ends the process when an allocation fails; the reason is ours to give.
void OnGlibError(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    if (message != nullptr && std::strstr(message, "allocate") != nullptr) Report(gTooLarge);
    Report(("The imaging library failed: " + std::string(message != nullptr ? message : "") + "\n").c_str());
}

// AddressSanitizer maps its shadow and quarantine as data, many times what
// the program itself uses; under it, the memory limit would stop every reading.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kDataLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kDataLimited = false;
#else
constexpr bool kDataLimited = true;
#endif
#else
constexpr bool kDataLimited = true;
#endif

rlim_t ProcessorSecondsUsed() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
}

void Lower(int resource, rlim_t soft, rlimit& saved) {
    ::getrlimit(resource, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = std::min(soft, saved.rlim_max);
    ::setrlimit(resource, &lowered);
}

}  // namespace

ReadingLimits::ReadingLimits(int seconds, std::int64_t dataBytes, const std::string& tooSlow,
                             const std::string& tooLarge) {
    Copy(gTooSlow, tooSlow);
    Copy(gTooLarge, tooLarge);
    std::signal(SIGXCPU, OnProcessorTime);
    gGlibHandler = g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
                                     OnGlibError, nullptr);
    Lower(RLIMIT_CPU, ProcessorSecondsUsed() + static_cast<rlim_t>(seconds), gSavedCpu);
    if (kDataLimited) Lower(RLIMIT_DATA, static_cast<rlim_t>(dataBytes), gSavedData);
}

bool ReadingLimits::LimitsMemory() { return kDataLimited; }

ReadingLimits::~ReadingLimits() {
    if (kDataLimited) ::setrlimit(RLIMIT_DATA, &gSavedData);
    ::setrlimit(RLIMIT_CPU, &gSavedCpu);
    g_log_remove_handler("GLib", gGlibHandler);
    std::signal(SIGXCPU, SIG_DFL);
}

}  // namespace tavrik
