/*
 * Finds the known names a mistyped one may stand for and words them as a hint to end an error
 * message. DidYouMean first asks Nearest, which ranks names by the edit distance of Edits, and
 * turns to Begun for an unfinished name only when nothing is near. The views returned by both
 * point into the caller's names, and Joined makes the text from them.
 */
#include "command/did_you_mean.h"

#include <algorithm>
#include <vector>

#include "command/word_list.h"

namespace tavrik {
namespace {

// The optimal string alignment distance: insertions, deletions, changes and
// swaps of neighbours.
std::size_t Edits(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b. Row and
    // column 0 compare with an empty word, so they simply count letters.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap of neighbours counts once: from "ab" to "ba" the line above gives 2, and
            // d[0][0] + 1 makes it 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The letters of a name, without its dashes.
std::size_t Letters(std::string_view name) { return name.size() - std::min(name.find_first_not_of('-'), name.size()); }

std::vector<std::string_view> Nearest(std::string_view given, std::span<const std::string_view> known) {
    std::vector<std::string_view> nearest;
    std::size_t best = 3;
    for (const std::string_view name : known) {
        const std::size_t edits = Edits(given, name);
        // The edits must be fewer than half the letters: a name of three letters allows one edit
        // (2 < 3) but not two (4 >= 3). A name equal to the given one is no hint.
        if (edits == 0 || 2 * edits >= Letters(name) || edits > best) continue;
        // A nearer name throws out those found so far; names equally near are kept together, in
        // the order of `known`.
        if (edits < best) nearest.clear();
        best = edits;
        if (std::ranges::find(nearest, name) == nearest.end()) nearest.push_back(name);
    }
    return nearest;
}

// The one name that begins with `given`, if only one does.
std::vector<std::string_view> Begun(std::string_view given, std::span<const std::string_view> known) {
    std::vector<std::string_view> begun;
    // An empty word, "-" or "--" says nothing of which option was meant.
    if (Letters(given) == 0) return begun;
    for (const std::string_view name : known)
        if (name != given && name.starts_with(given) && std::ranges::find(begun, name) == begun.end())
            begun.push_back(name);
    // Several names with the same beginning leave the choice open, so none is offered.
    if (begun.size() > 1) begun.clear();
    return begun;
}

}  // namespace

std::string DidYouMean(std::string_view given, std::span<const std::string_view> known) {
    std::vector<std::string_view> close = Nearest(given, known);
    // "--bri" is 7 edits from "--brightness", too many for its 10 letters, but begins it and so is
    // found here.
    if (close.empty()) close = Begun(given, known);
    if (close.empty()) return "";
    return "; did you mean " + Joined(close, ", ", " or ") + "?";
}

}  // namespace tavrik
