/*
 * Fills a manual page's source with option entries made from the declaration. ManualWithOptions
 * copies the page line by line and puts the output of Entries where a line beginning with
 * "%options" stands. It keeps a list of the places it expects, marks each as it is met, and throws
 * on a line that fits none or a place never met, so page and declaration cannot drift apart
 * unnoticed. Entries builds each tag with Tag and fills the range into the text with Replaced.
 */
#include "command/manual_options.h"

#include <vector>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

// " _FILE_", " *hex*|*bin*|*c*", or nothing for a flag.
std::string MarkedValue(const OptionDeclaration& option) {
    // Choices take precedence over a placeholder. In scdoc's marks the asterisks make bold, for
    // words typed as they stand, and the underscores underline what the user replaces.
    if (!option.Choices.empty()) {
        std::string out;
        for (const std::string_view choice : option.Choices)
            out += (out.empty() ? " *" : "|*") + std::string(choice) + "*";
        return out;
    }
    return option.Placeholder.empty() ? "" : " _" + std::string(option.Placeholder) + "_";
}

// Each name carries its value. The entry's Name narrows Option alone; Also is shown by all its
// names. Option must be set, as it is used here and in Entries without a test.
std::string Tag(const ManualEntry& entry) {
    std::vector<std::string> names;
    const auto add = [&](const OptionDeclaration& option, std::string_view only) {
        for (const std::string_view name : option.Names)
            if (only.empty() || name == only) names.push_back("*" + std::string(name) + "*" + MarkedValue(option));
    };
    add(*entry.Option, entry.Name);
    if (entry.Also != nullptr) add(*entry.Also, {});
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// The search goes on from where the number was put. That ends because a number never contains the
// mark.
std::string Replaced(std::string text, std::string_view mark, int number) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), std::to_string(number));
    return text;
}

// The entries as scdoc takes them: the tag, then each line of the text after a
// tab; a blank line between entries.
std::string Entries(std::span<const ManualEntry> manual) {
    std::string out;
    for (const ManualEntry& entry : manual) {
        if (!out.empty()) out += "\n";
        out += Tag(entry) + "\n";
        const std::string text =
            Replaced(Replaced(std::string(entry.Text), "%min%", entry.Option->Min), "%max%", entry.Option->Max);
        // Each line gets its own tab and line break, so a last line without a break is still
        // ended. An empty text leaves only the tag.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            // When no break is left, end is npos and the count is far too large; substr then stops
            // at the end of the text.
            out += "\t" + text.substr(start, end - start) + "\n";
            start = end == std::string::npos ? text.size() : end + 1;
        }
    }
    return out;
}

}  // namespace

std::string ManualWithOptions(std::string_view page, const ProgramDeclaration& program) {
    struct Place {
        std::string Line;
        std::span<const ManualEntry> Manual;
        bool Found = false;
    };
    // The program's own place is expected even when it has no entries. A command without entries
    // gets no place, so a line for it is refused.
    std::vector<Place> places{{"%options%", program.Manual}};
    for (const CommandDeclaration& command : program.Commands)
        if (!command.Manual.empty()) places.push_back({"%options " + std::string(command.Name) + "%", command.Manual});
    std::string out;
    for (std::size_t start = 0; start < page.size();) {
        std::size_t end = page.find('\n', start);
        // The line keeps its break, so ordinary lines are copied unchanged, the last one with or
        // without a break.
        end = end == std::string_view::npos ? page.size() : end + 1;
        const std::string_view line = page.substr(start, end - start);
        start = end;
        // Testing only the beginning catches a misspelt command too: it is refused below instead
        // of being printed in the manual.
        if (!line.starts_with("%options")) {
            out += line;
            continue;
        }
        const std::string_view bare = line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
        Place* place = nullptr;
        for (Place& candidate : places)
            if (candidate.Line == bare) place = &candidate;
        // A place is filled once; a second line for it is refused like an unknown one.
        if (place == nullptr || place->Found)
            throw Exception("The manual page has \"" + std::string(bare) + "\", which names no command's options");
        place->Found = true;
        out += Entries(place->Manual);
    }
    // Checked only after the whole page is read, as the places may come in any order.
    for (const Place& place : places)
        if (!place.Found) throw Exception("The manual page has no line \"" + place.Line + "\" for the options");
    return out;
}

}  // namespace tavrik
