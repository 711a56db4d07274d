#include "toolkit/large_buffer.h"

#include <sys/mman.h>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, which is harmless
#endif

namespace tavrik {

namespace {

// madvise takes whole pages: the addresses are rounded as numbers.
void Advise(std::uintptr_t first, std::uintptr_t last, int advice) {
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, advice);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

void AdviseHugePages(void* data, std::size_t bytes, std::size_t used) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const auto down = [](std::uintptr_t a, std::uintptr_t size) { return a & ~(size - 1); };
    const auto up = [&down](std::uintptr_t a, std::uintptr_t size) { return down(a + size - 1, size); };
    Advise(up(start, kHugePage), down(start + bytes, kHugePage), MADV_HUGEPAGE);
    // Even small pages are cheaper faulted in by one call than one by one: on
    // the virtual machines we measure on, about half the cost of each.
    Advise(up(start, kPage), down(start + std::min(used, bytes), kPage), MADV_POPULATE_WRITE);
}

}  // namespace tavrik
