/*
 * Words the messages about a text and its codes: CodeText describes one code, and TextWarningLines
 * turns a scan's findings into lines of the form file:line:column: kind: message. Both return
 * strings and print nothing, so the caller picks the stream. Positions become places only through
 * placeOf, which lets the caller refer them to another text than the one scanned.
 */
#include "cli/text_report.h"

#include "command/terminal_text.h"
#include "display/geometry.h"
#include "text/display_codes.h"
#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace tavrik {

// A code without a character is given by its number alone. A blank is described in words, as it
// would hardly be seen between quotes.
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
    const auto at = [&](int position) {
        const TextPlace place = placeOf(position);
        return name + ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column) + kind;
    };
    std::string out;
    // The first kMaxCharactersListed characters get a line each; the rest share one line with
    // their count and no place. Three over the limit give "3 more characters are".
    for (std::size_t i = 0; i < warnings.Unshown.size() && i < kMaxCharactersListed; ++i) {
        const UnshownCharacter& u = warnings.Unshown[i];
        out += at(u.Position) + "\"" + OneLine(ToUtf8(std::u32string(1, u.Character))) + "\" (U+" +
               HexDigits(u.Character, 4) + ") is in no row of the display's table: it shows as " + CodeText(u.ShownAs) +
               ", the code before it\n";
    }
    if (warnings.Unshown.size() > kMaxCharactersListed) {
        const std::size_t more = warnings.Unshown.size() - kMaxCharactersListed;
        out += name + kind + std::to_string(more) + (more == 1 ? " more character is" : " more characters are") +
               " in no row of the display's table\n";
    }
    // However many line breaks there are, they get one message, placed at the first.
    if (warnings.LineBreaks > 0) {
        out += at(warnings.FirstLineBreak) +
               (warnings.LineBreaks == 1 ? std::string("the text's line break is")
                                         : "the text's " + std::to_string(warnings.LineBreaks) + " line breaks are") +
               " in no row of the display's table: each shows as two more of the code before it, for its CR and "
               "its LF\n";
    }
    // Position 0 is a real one, so only a negative value means that nothing was left out.
    if (warnings.FirstLeftOut >= 0)
        out += at(warnings.FirstLeftOut) + "the text runs past the image's " + std::to_string(kTextImageBytes) +
               " codes: this character and all after it are left out\n";
    return out;
}

}  // namespace tavrik
