#include "prepare/sandbox_lockdown.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "prepare/sandbox_filter.h"
#include "prepare/sandbox_landlock.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

[[noreturn]] void Fail(const std::string& step) { throw Exception(step + ": " + OsErrorText(errno)); }

void Limit(int resource, rlim_t soft, rlim_t hard, const char* what) {
    const rlimit limit{soft, hard};
    if (::setrlimit(resource, &limit) != 0) Fail(std::string("its limit of ") + what + " cannot be set");
}

// The soft limit already set stays; the hard one comes down to it, or for
// processor time a little past it, where the kernel ends the process that
// ignores the soft limit's SIGXCPU.
void Freeze(int resource, rlim_t margin, const char* what) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) Fail(std::string("its limit of ") + what + " cannot be read");
    if (limit.rlim_cur == RLIM_INFINITY) return;
    Limit(resource, limit.rlim_cur, std::min(limit.rlim_max, limit.rlim_cur + margin), what);
}

}  // namespace

int LockDown(const Lockdown& lockdown) {
    if (::close_range(static_cast<unsigned>(lockdown.KeptDescriptors), ~0U, 0) != 0)
        Fail("its other descriptors cannot be closed");
    Limit(RLIMIT_FSIZE, 0, 0, "file size");
    Limit(RLIMIT_CORE, 0, 0, "core dumps");
    const auto descriptors = static_cast<rlim_t>(lockdown.OpenDescriptors);
    Limit(RLIMIT_NOFILE, descriptors, descriptors, "descriptors");
    Freeze(RLIMIT_CPU, 2, "processor time");
    Freeze(RLIMIT_DATA, 0, "memory");
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("it cannot give up gaining privileges");
    const int abi = DenyAllFileSystemRights();
    LoadPictureReaderFilter();
    return abi;
}

}  // namespace tavrik
