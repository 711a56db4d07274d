/*
 * Words the warnings about a converted text for the user. TextWarningLines gathers a line for each
 * finding along with its pane position, asks `placeOf` for the line and column to print, then
 * sorts by position and joins the lines. CodeText supplies the name of the code that an unshown
 * character appears as.
 */
#include "conversion/text_report.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "command/terminal_text.h"
#include "display/geometry.h"
#include "text/display_codes.h"
#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace tavrik {

// Code 26 gives "code 0x1A" with its letter a, 255 reads as a blank although the apostrophe shares
// it, and 91, which no character yields, gives the number alone. A negative code would turn into a
// huge number in the cast.
std::string CodeText(int code) {
    std::string text = "code 0x" + HexDigits(static_cast<std::uint64_t>(code), 2);
    const auto c = CharacterOfCode(code);
    if (!c) return text;
    if (*c == U' ') return text + " (a blank)";
    return text + " (\"" + ToUtf8(std::u32string(1, *c)) + "\")";
}

std::string TextWarningLines(const std::string& file, const TextWarnings& warnings,
                             const std::function<TextPlace(int)>& placeOf, bool asErrors) {
    const std::string name = OneLine(file);
    const std::string kind = asErrors ? ": error: " : ": warning: ";
    // Each warning with the pane position it names, so that they come out in file order.
    std::vector<std::pair<int, std::string>> lines;
    const auto add = [&](int position, const std::string& words) {
        const TextPlace place = placeOf(position);
        lines.emplace_back(position,
                           name + ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column) + kind + words);
    };
    for (std::size_t i = 0; i < warnings.Unshown.size() && i < kMaxCharactersListed; ++i) {
        const UnshownCharacter& u = warnings.Unshown[i];
        add(u.Position, "\"" + OneLine(ToUtf8(std::u32string(1, u.Character))) + "\" (U+" + HexDigits(u.Character, 4) +
                            ") is in no row of the display's table: it shows as " + CodeText(u.ShownAs) +
                            ", the code before it");
    }
    // With 23 unshown characters, 20 get a line each and this one counts the other 3. It sorts at
    // the position of the 21st but prints no line or column, as it stands for several places.
    if (warnings.Unshown.size() > kMaxCharactersListed) {
        const std::size_t more = warnings.Unshown.size() - kMaxCharactersListed;
        lines.emplace_back(warnings.Unshown[kMaxCharactersListed].Position,
                           name + kind + std::to_string(more) +
                               (more == 1 ? " more character is" : " more characters are") +
                               " in no row of the display's table");
    }
    const std::string shows =
        " in no row of the display's table: each shows as two more of the code before it, for "
        "its CR and its LF";
    if (warnings.LineBreaks > 0)
        add(warnings.FirstLineBreak,
            (warnings.LineBreaks == 1 ? std::string("the text's line break is")
                                      : "the text's " + std::to_string(warnings.LineBreaks) + " line breaks are") +
                shows);
    // Position 0 is a real place, so a negative value is what marks the absence of a final break,
    // and of a first left-out character below.
    if (warnings.FinalBreak >= 0)
        add(warnings.FinalBreak,
            "the text's final line break is" + shows + "; a text without it, or --no-final-break, leaves it out");
    if (warnings.FirstLeftOut >= 0)
        add(warnings.FirstLeftOut, "the text runs past the image's " + std::to_string(kTextImageBytes) +
                                       " codes: this character and all after it are left out");
    // Only positions are compared, and a stable sort keeps warnings at the same position in the
    // order they were added.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // This line has no position, so it stays out of the sort and comes first.
    std::string out = warnings.NoText ? name + kind + std::string(kNoTextWords) + "\n" : "";
    for (const auto& line : lines) out += line.second + "\n";
    return out;
}

}  // namespace tavrik
