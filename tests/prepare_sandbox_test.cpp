// The lockdown's parts, each in a forked child: Landlock alone refuses every
// path, and the filter alone lets decoding's calls through and ends the
// process, with SIGSYS, at any other.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "prepare/sandbox_filter.h"
#include "prepare/sandbox_landlock.h"
#include "prepare/sandbox_lockdown.h"
#include "support/temp_dir.h"

namespace tavrik {
namespace {

// The child's wait status, after `lock` then `act` (which exits with its verdict).
int InChild(const std::function<void()>& lock, const std::function<int()>& act) {
    // The lock is applied in a child because it cannot be taken off again; the test process stays
    // free to run the next case and look at the results.
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            // Without this flag the kernel refuses Landlock rules and seccomp filters to a process
            // without privileges. Statuses 100 and 101 tell a failed setup from the verdicts of
            // act, and _exit keeps the child from running the exit handlers and flushing the
            // buffers it inherited.
            if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ::_exit(100);
            lock();
        } catch (...) {
            ::_exit(101);
        }
        ::_exit(act());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Both lambdas run in the child, where the first sets abi and the second reads it; the parent's
// copy stays -1, so the answer travels in the exit status. 0 means Landlock is in force, 77 that
// the kernel lacks it, and -1 that the child was ended by a signal.
int Landlocked() {
    int abi = -1;
    const int status = InChild([&] { abi = DenyAllFileSystemRights(); }, [&] { return abi > 0 ? 0 : 77; });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Sandbox : public ::testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(Sandbox, LandlockAloneRefusesEveryPath) {
    const int abi = Landlocked();
    if (abi == 77) GTEST_SKIP() << "the kernel has no Landlock";
    ASSERT_EQ(abi, 0);
    const std::string existing = dir_.File("kept.txt");
    const std::string made = dir_.File("made.txt");
    ::close(::open(existing.c_str(), O_WRONLY | O_CREAT, 0644));
    struct Row {
        const char* what;
        std::function<int()> act;  // 0 when refused with EACCES
    };
    // The call has already run when its result arrives here, so errno is still its own. Another
    // error, such as ENOENT for a missing file, does not count as a refusal.
    const auto refused = [](int result) { return result < 0 && errno == EACCES ? 0 : 1; };
    const std::vector<Row> rows = {
        {"read a file", [&] { return refused(::open(existing.c_str(), O_RDONLY)); }},
        {"read a folder", [&] { return refused(::open("/", O_RDONLY | O_DIRECTORY)); }},
        {"create a file", [&] { return refused(::open(made.c_str(), O_WRONLY | O_CREAT, 0644)); }},
        {"remove a file", [&] { return refused(::unlink(existing.c_str())); }},
        {"run a program",
         [&] {
             char name[] = "true";
             char* const argv[] = {name, nullptr};
             return refused(::execve("/bin/true", argv, nullptr));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int status = InChild([] { DenyAllFileSystemRights(); }, row.act);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The parent is not locked, so it can see on disk that nothing was created and nothing
    // removed.
    EXPECT_EQ(::access(made.c_str(), F_OK), -1);
    EXPECT_EQ(::access(existing.c_str(), F_OK), 0);
}

TEST_F(Sandbox, TheFilterLetsDecodingsCallsThrough) {
    // The pipe is opened before the fork, so the child has it without making any call of its own
    // to open it under the filter.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int status = InChild([] { LoadPictureReaderFilter(); },
                               [&] {
                                   // Memory, a thread, a pipe, the time: what a decoder does.
                                   std::vector<char> big(64 << 20, 'x');
                                   int seen = 0;
                                   std::thread worker([&] { seen = static_cast<unsigned char>(big[12345]); });
                                   worker.join();
                                   char byte = 'a';
                                   // A single byte fits in the pipe's buffer, so one thread can
                                   // write and then read it without blocking. Statuses 2 and 3
                                   // tell a failed pipe call from wrong data.
                                   if (::write(fds[1], &byte, 1) != 1 || ::read(fds[0], &byte, 1) != 1) return 2;
                                   return seen == 'x' && byte == 'a' ? 0 : 3;
                               });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(Sandbox, TheFilterEndsTheProcessAtAnyOtherCall) {
    const std::string made = dir_.File("made.txt");
    struct Row {
        const char* what;
        std::function<int()> act;
    };
    // What the actions return matters only when the filter lets a call pass: the child then exits
    // normally instead of dying from SIGSYS, and the row fails. Signal 0 in the kill row only asks
    // whether the process could be signalled, so nothing is harmed even then.
    const std::vector<Row> rows = {
        {"open", [] { return ::open("/etc/hostname", O_RDONLY) >= 0 ? 0 : 1; }},
        {"create", [&] { return ::open(made.c_str(), O_WRONLY | O_CREAT, 0644) >= 0 ? 0 : 1; }},
        {"execve",
         [] {
             char name[] = "true";
             char* const argv[] = {name, nullptr};
             return ::execve("/bin/true", argv, nullptr);
         }},
        {"socket", [] { return ::socket(AF_INET, SOCK_STREAM, 0); }},
        {"fork", [] { return static_cast<int>(::fork()); }},
        {"kill another process", [] { return ::kill(1, 0); }},
        {"set a limit",
         [] {
             const rlimit none{0, 0};
             return ::setrlimit(RLIMIT_FSIZE, &none);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int status = InChild([] { LoadPictureReaderFilter(); }, row.act);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << status;
    }
    EXPECT_EQ(::access(made.c_str(), F_OK), -1);
}

TEST_F(Sandbox, TheLockdownClosesOtherDescriptorsAndForbidsWriting) {
    // Keeping 3 descriptors leaves 0, 1 and 2, the standard streams, so 3 is the first one
    // expected to be closed.
    const int status = InChild([] { LockDown({.KeptDescriptors = 3, .OpenDescriptors = 8}); },
                               [] {
                                   // The hard limit is the one compared, since a process without
                                   // privileges can raise its soft limit up to the hard one but
                                   // not the hard one itself.
                                   rlimit size{};
                                   ::getrlimit(RLIMIT_FSIZE, &size);
                                   // Descriptor 3 and up are gone; no file may grow.
                                   return ::fcntl(3, F_GETFD) == -1 && errno == EBADF && size.rlim_max == 0 ? 0 : 1;
                               });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace tavrik
