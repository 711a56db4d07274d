#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavrik {

// The words with `between` each two, and `last` before the last: "a, b or c".
inline std::string Joined(std::span<const std::string_view> words, std::string_view between,
                          std::string_view last = {}) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() && !last.empty() ? last : between;
        out += words[i];
    }
    return out;
}

}  // namespace tavrik
