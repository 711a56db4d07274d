/*
 * Writes a text image's codes as readable lines, leaving out the blank lines at its end, and
 * counts where its codes differ from given ones.
 */
#include "preview/text_preview.h"

#include "display/character_table.h"
#include "hex/format.h"
#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// A blank as a space, a code that no character yields as a box.
std::string Characters(std::span<const std::uint8_t> codes) {
    std::u32string text;
    for (const std::uint8_t code : codes) text += CharacterOfCode(code).value_or(U'\u25AF');
    return ToUtf8(text);
}

}  // namespace

std::string TextImageLines(const HexSegment& image, int batch) {
    const std::span<const std::uint8_t> codes(image.Bytes);
    std::string out = "text image, batch " + std::to_string(batch) + ", " + RangeText(image.Start, image.End()) + ": " +
                      std::to_string(kTextImageBytes) + " codes, " + std::to_string(kCodesPerLine) +
                      " to a line\n"
                      // A line of its own, so that neither is wider than 80 columns.
                      "a blank shows as a space, \u25AF a code that no character yields\n";
    std::size_t shown = 0;
    // Ends as the end of the last line holding more than blanks: code 130 gives (130 / 64 + 1) *
    // 64 = 192. It stays 0 for an all-blank image, and the loop below then writes nothing.
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] != kBlankCode) shown = (i / kCodesPerLine + 1) * kCodesPerLine;
    // subspan takes a full line each time, so the number of codes has to be a multiple of 64.
    for (std::size_t at = 0; at < shown; at += kCodesPerLine)
        out += AddressText(image.Start + at) + " \u2502" + Characters(codes.subspan(at, kCodesPerLine)) + "\u2502\n";
    if (shown < codes.size())
        out += RangeText(image.Start + shown, image.End()) + ": blanks" + (shown == 0 ? " only" : " to the end") + "\n";
    return out;
}

CodeComparison CompareCodes(const HexSegment& image, std::span<const std::uint8_t, kTextImageBytes> given) {
    CodeComparison result;
    // The count is raised only once the codes are found to differ, so First is set at the first
    // difference alone.
    for (std::size_t i = 0; i < given.size(); ++i)
        if (given[i] != image.Bytes.at(i) && result.Differing++ == 0) result.First = i;
    return result;
}

}  // namespace tavrik
