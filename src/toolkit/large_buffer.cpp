#include "toolkit/large_buffer.h"

#include <sys/mman.h>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, which is harmless
#endif

namespace tavrik {

void AdviseHugePages(void* data, std::size_t bytes, std::size_t used) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last <= first) return;
    // madvise takes whole pages: the addresses are rounded as numbers.
    void* const aligned = reinterpret_cast<void*>(first);  // NOLINT(performance-no-int-to-ptr)
    ::madvise(aligned, last - first, MADV_HUGEPAGE);
    const std::uintptr_t filled = std::min(last, (start + used) & ~(kHugePage - 1));
    if (filled > first) ::madvise(aligned, filled - first, MADV_POPULATE_WRITE);
}

}  // namespace tavrik
