#include "text/transliteration.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace tavrik {
namespace {

struct CodeRange {
    char32_t first, last;
};
template <typename Char>
struct CodePair {
    Char from, to;
};

// utf8proc's canonical decomposition with the marks stripped, written out as
// the characters it drops and those it turns into one other character, so
// that neither the converter nor the page has to carry utf8proc.
#include "text/fold_table.inc"

// What c folds to by one table of pairs: another character, or itself.
template <typename Char, std::size_t N>
char32_t FoldedBy(const CodePair<Char> (&pairs)[N], char32_t c) {
    const auto pair = std::lower_bound(std::begin(pairs), std::end(pairs), c,
                                       [](const CodePair<Char>& p, char32_t v) { return p.from < v; });
    return pair != std::end(pairs) && pair->from == c ? pair->to : c;
}

// What one character folds to: itself, another one, or nothing (a mark).
std::optional<char32_t> Fold(char32_t c) {
    if (c < 0x80) return c;
    const auto range = std::upper_bound(std::begin(kDropped), std::end(kDropped), c,
                                        [](char32_t v, const CodeRange& r) { return v < r.first; });
    if (range != std::begin(kDropped) && c <= std::prev(range)->last) return std::nullopt;
    const char32_t inPlane = FoldedBy(kFoldedInPlane, c);
    return inPlane != c ? inPlane : FoldedBy(kFoldedBeyond, c);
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
    std::size_t kept = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (!Fold(original[i])) continue;
        if (kept++ == folded) return i;
    }
    return original.size();
}

}  // namespace tavrik
