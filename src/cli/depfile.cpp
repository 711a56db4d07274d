#include "cli/depfile.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

// What GNU make and Ninja both read back as the name it stands for, tried on
// both (GNU make 4.3, Ninja 1.11): a blank, '#' and ':' take a backslash, '$'
// is doubled, a run of backslashes before a blank is doubled too, and the rest
// stands as it is. What cannot be written so is refused, with the tool that
// would misread it.
constexpr std::string_view kNinjaCannotHold = "\"&'*;<>?^`|";

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
    throw Exception("The name \"" + name + "\" " + why + ": no dependency file can hold it for GNU make " +
                    "and Ninja; rename the file or leave out --depfile");
}

// Names and characters are printed escaped where the error is reported; a
// double quote in quotes would be lost among them.
std::string Quoted(char c) { return c == '"' ? "a double quote" : "\"" + std::string(1, c) + "\""; }

// Why one character cannot be written, or empty; `backslashes` is the run of
// them just before it.
std::string WhyNot(char c, std::size_t backslashes, bool last) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r') return "holds a line break, which ends a rule";
    if (c == '=') return "holds \"=\", which GNU make reads as an assignment";
    if (c == '[') return "holds \"[\", which GNU make reads as a wildcard";
    if (u < 0x20 || u == 0x7F || kNinjaCannotHold.find(c) != std::string_view::npos)
        return "holds " + Quoted(c) + ", which ends a name for Ninja";
    if (backslashes > 0 && (c == '#' || c == '$' || c == ':' || c == '%'))
        return "holds a backslash before " + Quoted(c) + ", which GNU make and Ninja read differently";
    if (c == ':' && last) return "ends with \":\", which Ninja reads as the end of a rule's target";
    if (c == '\\' && last) return "ends with a backslash, which GNU make and Ninja drop";
    return {};
}

// GNU make's special targets, which a rule for a file of that name would set
// instead; a leading "./" does not keep them from being read so.
constexpr std::array<std::string_view, 16> kSpecialTargets = {".PHONY",
                                                              ".SUFFIXES",
                                                              ".DEFAULT",
                                                              ".PRECIOUS",
                                                              ".INTERMEDIATE",
                                                              ".NOTINTERMEDIATE",
                                                              ".SECONDARY",
                                                              ".SECONDEXPANSION",
                                                              ".DELETE_ON_ERROR",
                                                              ".IGNORE",
                                                              ".LOW_RESOLUTION_TIME",
                                                              ".SILENT",
                                                              ".EXPORT_ALL_VARIABLES",
                                                              ".NOTPARALLEL",
                                                              ".ONESHELL",
                                                              ".POSIX"};

void RefuseTargetOnly(const std::string& name) {
    std::string_view bare = name;
    while (bare.starts_with("./")) bare.remove_prefix(bare.find_first_not_of('/', 1));
    if (std::find(kSpecialTargets.begin(), kSpecialTargets.end(), bare) != kSpecialTargets.end())
        Refuse(name, "is a special target of GNU make");
    if (name.ends_with(')') && name.find('(') != std::string::npos)
        Refuse(name, "ends as GNU make writes a member of an archive, \"LIBRARY(MEMBER)\"");
}

// `target`: the name before the colon, where GNU make also reads '%' as a pattern.
std::string Word(const std::string& name, bool target) {
    if (name.starts_with('~')) Refuse(name, "begins with \"~\", which GNU make reads as a home folder");
    if (target) RefuseTargetOnly(name);
    std::string word;
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (const std::string why = WhyNot(c, backslashes, i + 1 == name.size()); !why.empty()) Refuse(name, why);
        if (c == ' ') word.append(backslashes, '\\');
        if (c == ' ' || c == '#' || c == ':' || (c == '%' && target)) word += '\\';
        if (c == '$') word += '$';
        word += c;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return word;
}

}  // namespace

std::string DepfileText(const std::string& target, const std::vector<std::string>& inputs) {
    std::string text = Word(target, true) + ":";
    for (const std::string& input : inputs) text += " " + Word(input, false);
    return text + "\n";
}

}  // namespace tavrik
