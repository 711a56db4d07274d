/*
 * Checks the folding of accented letters to plain ones and the way back from a folded position to
 * the original one. Hand-picked rows show the intended results, and a sweep over all code points
 * compares the folding with utf8proc's own decomposition.
 */
#include "text/transliteration.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <array>
#include <string>

namespace tavrik {
namespace {

TEST(FoldMarks, TakesTheMarksOffLettersAndLeavesTheRest) {
    struct Row {
        const char* what;
        std::u32string text, folded;
    };
    const Row rows[] = {
        {"Slovak, precomposed", U"\u010Cak\u00E1 n\u00E1s \u0165a\u017Ek\u00E1 \u00FAloha", U"Caka nas tazka uloha"},
        {"capitals and other scripts' marks", U"\u00C5\u0150\u01D5\u1EC7\u0419", U"AOUe\u0418"},
        {"a combining mark goes", U"e\u0301\u0308x\u0301", U"ex"},
        {"no plain letter to fold to", U"\u00DF\u0142\u00F8\u00E6\u00B0", U"\u00DF\u0142\u00F8\u00E6\u00B0"},
        {"a syllable that comes down to two letters stays", U"\uAC00", U"\uAC00"},
        {"line breaks, ASCII and emoji are untouched", U"a\r\n@\t\U0001F600", U"a\r\n@\t\U0001F600"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FoldMarks(row.text), row.folded);
    }
}

TEST(OriginOf, FindsTheCharacterInTheTextBeforeItWasFolded) {
    const std::u32string text = U"Ce\u0301\u0301@ \u017D";  // folds to "Ce@ Z"
    // Two combining marks vanish after the e, so folded position 2, the @, is 4 in the text.
    // Position 5 is the end and maps to 7, the text's length; 6 lies beyond it and gives 7 as
    // well.
    const std::size_t origins[] = {0, 1, 4, 5, 6, 7, 7};
    for (std::size_t folded = 0; folded < std::size(origins); ++folded)
        EXPECT_EQ(OriginOf(text, folded), origins[folded]) << folded;
}

// The written-out tables against utf8proc itself, over every code point: a
// new utf8proc that decomposes otherwise fails here until the table is remade.
TEST(FoldMarks, FoldsEveryCharacterAsUtf8procDoes) {
    constexpr auto folding = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK);
    long unlike = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        std::array<utf8proc_int32_t, 8> parts{};
        const utf8proc_ssize_t n =
            utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts.data(), parts.size(), folding, nullptr);
        // A character stands for itself unless utf8proc leaves nothing of it, as for a lone mark,
        // or exactly one part. Two or more parts, as for U+AC00, leave it whole.
        std::u32string expected(1, c);
        if (c >= 0x80 && n == 0) expected.clear();
        if (c >= 0x80 && n == 1) expected = std::u32string(1, static_cast<char32_t>(parts[0]));
        const std::u32string folded = FoldMarks(std::u32string(1, c));
        // KeptByFolding must be true just when something is left, so being equal to
        // expected.empty() is the mismatch. The counter comes last: it counts mismatches alone,
        // and the first five are printed.
        if ((folded != expected || KeptByFolding(c) == expected.empty()) && ++unlike <= 5)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(c) << " folds unlike utf8proc "
                          << utf8proc_version() << "; remake the table (target fold_table)";
    }
    EXPECT_EQ(unlike, 0);
}

}  // namespace
}  // namespace tavrik
