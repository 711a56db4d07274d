/*
 * Takes the marks off letters and traces a folded position back to the original text. Fold gives
 * at most one character for each it is handed, so counting the kept ones is enough to find the way
 * back.
 */
#include "cli/transliteration.h"

#include <utf8proc.h>

#include <array>
#include <optional>

namespace tavrik {
namespace {

// What one character folds to: itself, another one, or nothing (a mark).
std::optional<char32_t> Fold(char32_t c) {
    if (c < 0x80) return c;
    std::array<utf8proc_int32_t, 8> parts{};
    const utf8proc_ssize_t n =
        utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts.data(), parts.size(),
                                static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK), nullptr);
    if (n == 0) return std::nullopt;
    if (n == 1) return static_cast<char32_t>(parts[0]);
    // A character that decomposes into several, or that utf8proc refuses with a negative count,
    // stays as it is.
    return c;
}

}  // namespace

std::u32string FoldMarks(std::u32string_view text) {
    std::u32string folded;
    folded.reserve(text.size());
    for (const char32_t c : text)
        if (const auto f = Fold(c)) folded += *f;
    return folded;
}

bool KeptByFolding(char32_t c) { return Fold(c).has_value(); }

std::size_t OriginOf(std::u32string_view original, std::size_t folded) {
    // For "e", a combining acute and "b", folded position 1 is original index 2, as the mark is
    // not counted.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (!Fold(original[i])) continue;
        if (kept++ == folded) return i;
    }
    return original.size();
}

}  // namespace tavrik
