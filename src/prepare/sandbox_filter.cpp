#include "prepare/sandbox_filter.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// Each call a decoder makes once the picture's descriptor is open, and why.
// Nothing here names a path: Landlock would refuse them too, but the filter
// stands alone where the kernel has no Landlock.
constexpr int kAllowed[] = {
    // The picture's descriptor, the pipes back to the parent, and libvips'
    // own copies of the descriptor (dup), which it closes.
    SCMP_SYS(read),
    SCMP_SYS(pread64),
    SCMP_SYS(readv),
    SCMP_SYS(write),
    SCMP_SYS(writev),
    SCMP_SYS(lseek),
    SCMP_SYS(close),
    SCMP_SYS(dup),
    SCMP_SYS(fstat),
    // Memory: the allocator, and libvips' and the codecs' mappings of the picture.
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    // Threads: locks, and what a thread sets up and ends with.
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    // Signals: the processor-time backstop's handler, and GLib's masks.
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    // Time and identity, read only (GLib, the allocator, the time backstop).
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getrusage),
    SCMP_SYS(getrandom),
    // GLib's wake-ups between threads; the memory a codec sizes its caches by.
    SCMP_SYS(eventfd2),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    SCMP_SYS(sysinfo),
    // A pipe of its own, which reaches nothing outside: AddressSanitizer
    // tests whether memory can be read by writing it to one.
    SCMP_SYS(pipe2),
};

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

void Check(int result, const std::string& step) {
    if (result < 0) throw Exception("its system-call filter cannot be loaded: " + step + ": " + OsErrorText(-result));
}

// One comparison of a call's argument `index` (libseccomp's SCMP_An, without its compound literal).
scmp_arg_cmp Argument(unsigned index, scmp_compare op, scmp_datum_t value, scmp_datum_t second = 0) {
    scmp_arg_cmp compared{};
    compared.arg = index;
    compared.op = op;
    compared.datum_a = value;
    compared.datum_b = second;
    return compared;
}

void AllowWhen(scmp_filter_ctx ctx, int call, std::initializer_list<scmp_arg_cmp> all) {
    Check(seccomp_rule_add_array(ctx, SCMP_ACT_ALLOW, call, static_cast<unsigned>(all.size()), std::data(all)),
          "a rule on arguments");
}

}  // namespace

void LoadPictureReaderFilter() {
    const Filter filter(seccomp_init(SCMP_ACT_KILL_PROCESS), seccomp_release);
    if (!filter) throw Exception("its system-call filter cannot be loaded: libseccomp cannot start one");
    scmp_filter_ctx ctx = filter.get();
    // Threads that exist already are filtered as well.
    Check(seccomp_attr_set(ctx, SCMP_FLTATR_CTL_TSYNC, 1), "it cannot reach every thread");
    // Without this the kernel turns on its guard against speculative store
    // bypass for a filtered process, which slows the decoders down;
    // that guard keeps code of one process from another's memory through its
    // own, and the reader holds nothing but the picture it was given.
    Check(seccomp_attr_set(ctx, SCMP_FLTATR_CTL_SSB, 1), "it cannot leave speculation as it is");
    for (const int call : kAllowed) Check(seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0), "a rule");
    // A thread, but no process: clone only with CLONE_THREAD; clone3, whose
    // flags lie in memory the filter cannot read, is said to be missing, and
    // the C library falls back on clone.
    AllowWhen(ctx, SCMP_SYS(clone), {Argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
    Check(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0), "the rule for clone3");
    // abort() signals its own thread; no other process is reached.
    AllowWhen(ctx, SCMP_SYS(tgkill), {Argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()))});
    // Limits may be read (the C library reads the stack's), never changed.
    AllowWhen(ctx, SCMP_SYS(prlimit64), {Argument(0, SCMP_CMP_EQ, 0), Argument(2, SCMP_CMP_EQ, 0)});
    // Worker threads name themselves ("libvips worker", "dav1d-worker").
    for (const int option : {PR_SET_NAME, PR_GET_NAME})
        AllowWhen(ctx, SCMP_SYS(prctl), {Argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(option))});
    // fstat() is fstatat(fd, "", AT_EMPTY_PATH) in this C library.
    AllowWhen(ctx, SCMP_SYS(newfstatat), {Argument(3, SCMP_CMP_EQ, static_cast<scmp_datum_t>(AT_EMPTY_PATH))});
    // Descriptors' flags, read or set; never a lock or a lease on a file.
    for (const int command : {F_GETFD, F_SETFD, F_GETFL, F_DUPFD_CLOEXEC})
        AllowWhen(ctx, SCMP_SYS(fcntl), {Argument(1, SCMP_CMP_EQ, static_cast<scmp_datum_t>(command))});
    Check(seccomp_load(ctx), "the kernel refused it");
}

}  // namespace tavrik
