#pragma once

#include <algorithm>
#include <cstddef>

namespace tavrik {

// Asks the kernel to back a large buffer with huge pages and to fault in the
// first `used` bytes of it at once (the whole pages among them). Touching
// fresh memory page by page dominated loading a big file; 2 MiB pages faulted
// in one call cost a fraction, and when the kernel must first gather free huge
// pages, a single call is about twice as fast as faulting them one by one.
// Only advice: nothing changes if the kernel declines.
void AdviseHugePages(void* data, std::size_t bytes, std::size_t used);

// Reserves exactly `count` elements and advises huge pages for them, faulting in
// the first `used` (at most `count`): the elements the caller will most likely
// fill, so that an upper bound on the size costs no memory it does not use.
template <typename String>
void ReserveLarge(String& text, std::size_t count, std::size_t used) {
    text.reserve(count);
    constexpr std::size_t kSize = sizeof(typename String::value_type);
    AdviseHugePages(text.data(), text.capacity() * kSize, std::min(used, count) * kSize);
}

}  // namespace tavrik
