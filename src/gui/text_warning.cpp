/*
 * Turns a finished scan into one message string; the caller does the scanning and shows the box.
 */
#include "gui/text_warning.h"

#include "text/text_scan.h"
#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace tavrik {

// Unshown must hold an entry, as WarnOfText checks; none would read "0 characters are".
std::string UnshownCharactersWords(const std::string& path, const TextWarnings& warnings, std::u32string_view text) {
    const std::size_t all = warnings.Unshown.size();
    std::string words = "\"" + path + "\": " + std::to_string(all) + (all == 1 ? " character is" : " characters are") +
                        " in no row of the display's table; each shows as the code before it: ";
    for (std::size_t i = 0; i < all && i < kUnshownNamed; ++i) {
        const UnshownCharacter& u = warnings.Unshown[i];
        // Position indexes `text`, so `text` must match what was scanned, or the places come out
        // wrong.
        const TextPlace place = PlaceOf(text, static_cast<std::size_t>(u.Position));
        if (i > 0) words += ", ";
        words += "\"" + ToUtf8(std::u32string(1, u.Character)) + "\" (U+" + HexDigits(u.Character, 4) + ") at " +
                 std::to_string(place.Line) + ":" + std::to_string(place.Column);
    }
    // Of 7, five are named and "and 2 more" follows; of 5, nothing is added.
    if (all > kUnshownNamed) words += " and " + std::to_string(all - kUnshownNamed) + " more";
    return words + ". SAVE writes them so; tavrik-cli text --transliterate writes letters without their marks.";
}

}  // namespace tavrik
