#include "prepare/sandbox_landlock.h"

#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// The rights of each ABI version, as the kernel numbers them; Debian 12's own
// headers stop at version 2, and later kernels take the longer attribute.
constexpr std::uint64_t kFileRightsOfAbi1 = (std::uint64_t{1} << 13) - 1;  // execute ... make_sym
constexpr std::uint64_t kRefer = std::uint64_t{1} << 13;                   // ABI 2
constexpr std::uint64_t kTruncate = std::uint64_t{1} << 14;                // ABI 3
constexpr std::uint64_t kIoctlDev = std::uint64_t{1} << 15;                // ABI 5
constexpr std::uint64_t kBindAndConnectTcp = 3;                            // ABI 4
constexpr std::uint64_t kAbstractSocketsAndSignals = 3;                    // ABI 6

struct RulesetAttributes {
    std::uint64_t HandledFileSystem = 0;
    std::uint64_t HandledNetwork = 0;
    std::uint64_t Scoped = 0;
};

[[noreturn]] void Fail(const std::string& step) {
    throw Exception("Landlock cannot restrict the picture reader: " + step + ": " + OsErrorText(errno));
}

}  // namespace

int DenyAllFileSystemRights() {
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 0) {
        if (errno == ENOSYS || errno == EOPNOTSUPP) return 0;
        Fail("its version cannot be read");
    }
    RulesetAttributes attributes;
    attributes.HandledFileSystem = kFileRightsOfAbi1;
    if (abi >= 2) attributes.HandledFileSystem |= kRefer;
    if (abi >= 3) attributes.HandledFileSystem |= kTruncate;
    if (abi >= 5) attributes.HandledFileSystem |= kIoctlDev;
    if (abi >= 4) attributes.HandledNetwork = kBindAndConnectTcp;
    if (abi >= 6) attributes.Scoped = kAbstractSocketsAndSignals;
    const std::size_t size = abi >= 6   ? sizeof attributes
                             : abi >= 4 ? 2 * sizeof(std::uint64_t)
                                        : sizeof(std::uint64_t);
    const long ruleset = ::syscall(SYS_landlock_create_ruleset, &attributes, size, 0);
    if (ruleset < 0) Fail("its rule set cannot be made");
    // No rule is added: every right handled is refused on every path.
    const long restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0);
    const int error = errno;
    ::close(static_cast<int>(ruleset));
    errno = error;
    if (restricted != 0) Fail("the rule set cannot be applied");
    return static_cast<int>(abi);
}

}  // namespace tavrik
