/*
 * Tests the text preview of an image of character codes and the comparison of two such images.
 * Image fills a segment with blanks and places a few codes, and Line builds the text expected for
 * one line of the preview. The expected output is the heading, then lines up to the last one
 * holding more than blanks, then a summary of the blank rest.
 */
#include "preview/text_preview.h"

#include <gtest/gtest.h>
#include <array>
#include <string>
#include <vector>

#include "display/character_table.h"
#include "toolkit/charset.h"

namespace tavrik {
namespace {

const std::string kHeading =
    "text image, batch 2, 0000-1FFF: 8192 codes, 64 to a line\n"
    "a blank shows as a space, \u25AF a code that no character yields\n";

// A text image of blanks with `codes` placed at their positions.
HexSegment Image(const std::vector<std::pair<std::size_t, std::uint8_t>>& codes) {
    HexSegment image{0, std::vector<std::uint8_t>(kTextImageBytes, kBlankCode)};
    for (const auto& [at, code] : codes) image.Bytes[at] = code;
    return image;
}

// Pads while the text is still one element per character, then converts, so the frame lines up
// whatever the byte lengths. `characters` must not exceed kCodesPerLine, or the unsigned
// subtraction wraps.
std::string Line(const std::string& address, const std::u32string& characters) {
    return address + " \u2502" + ToUtf8(characters + std::u32string(kCodesPerLine - characters.size(), U' ')) +
           "\u2502\n";
}

TEST(TextImageLines, ShowsTheLinesUpToTheLastThatHoldsMoreThanBlanks) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::size_t, std::uint8_t>> codes;
        // Empty marks the case whose full 128-line output is checked by size and last line
        // instead.
        std::string lines;
    };
    // "H" is 7, "i" 34, "." 62; 75 is a code that no character yields.
    const Row rows[] = {
        {"blanks only", {}, "0000-1FFF: blanks only\n"},
        {"one line",
         {{0, 7}, {1, 34}, {2, 75}, {4, 62}},
         Line("0000", U"Hi\u25AF .") + "0040-1FFF: blanks to the end\n"},
        {"a line of blanks before the last",
         {{0, 7}, {128, 34}},
         Line("0000", U"H") + Line("0040", U"") + Line("0080", U"i") + "00C0-1FFF: blanks to the end\n"},
        {"the last line ends the image", {{kTextImageBytes - 1, 62}}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string shown = TextImageLines(Image(row.codes), 2);
        if (row.lines.empty()) {
            // Every line shown, the last ending in its one character, and no line of blanks after it.
            EXPECT_EQ(shown.size(), kHeading.size() + 128 * Line("0000", U"").size());
            EXPECT_EQ(shown.substr(shown.size() - Line("1FC0", U"").size()),
                      Line("1FC0", std::u32string(63, U' ') + U"."));
        } else {
            EXPECT_EQ(shown, kHeading + row.lines);
        }
    }
}

TEST(CompareCodes, CountsTheDifferingCodesAndFindsTheFirst) {
    const HexSegment listing = Image({{0, 7}, {1, 34}});
    std::array<std::uint8_t, kTextImageBytes> given{};
    given.fill(kBlankCode);
    given[0] = 7, given[1] = 34;
    EXPECT_EQ(CompareCodes(listing, given).Differing, 0);

    // Position 0 still agrees, so the first difference is at 1; the change at the very end shows
    // that the comparison reaches the last code.
    given[1] = 35, given[5] = 0, given[kTextImageBytes - 1] = 1;
    const CodeComparison result = CompareCodes(listing, given);
    EXPECT_EQ(result.Differing, 3);
    EXPECT_EQ(result.First, 1u);
}

}  // namespace
}  // namespace tavrik
