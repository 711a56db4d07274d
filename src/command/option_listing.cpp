/*
 * Lists the command line as plain text, one line for each name of an option, with the program's
 * own options first and then each command with its options. OptionListing sets the words that lead
 * each line, and Lines adds the names and the value from ShownValue.
 */
#include "command/option_listing.h"

#include "command/usage_text.h"

namespace tavrik {
namespace {

// The lead must end in a space, as the name follows it directly.
std::string Lines(const std::string& lead, const OptionDeclaration& option) {
    const std::string value = ShownValue(option);
    std::string out;
    for (const std::string_view name : option.Names)
        out += lead + std::string(name) + (value.empty() ? "" : " " + value) + "\n";
    return out;
}

}  // namespace

std::string OptionListing(const ProgramDeclaration& program) {
    const std::string name(program.Name);
    std::string out;
    for (const OptionDeclaration* option : program.Options) out += Lines(name + " ", *option);
    for (const CommandDeclaration& command : program.Commands) {
        const std::string lead = name + " " + std::string(command.Name);
        // The command has a line of its own, so one without options is listed too.
        out += lead + "\n";
        for (const OptionDeclaration* option : command.Options) out += Lines(lead + " ", *option);
    }
    return out;
}

}  // namespace tavrik
