#pragma once

#include <cstddef>

namespace tavrik {

// Asks the kernel to back a large buffer with huge pages. Touching fresh memory
// page by page dominates loading a big file; with 2 MiB pages it costs a
// fraction. Only advice: nothing changes if the kernel declines.
void AdviseHugePages(void* data, std::size_t bytes);

// Reserves exactly `count` elements and advises huge pages for them, so that
// filling the string touches its memory once, cheaply.
template <typename String>
void ReserveLarge(String& text, std::size_t count) {
    text.reserve(count);
    AdviseHugePages(text.data(), text.capacity() * sizeof(typename String::value_type));
}

}  // namespace tavrik
