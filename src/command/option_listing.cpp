#include "command/option_listing.h"

#include "command/word_list.h"

namespace tavrik {
namespace {

std::string Lines(const std::string& lead, const OptionDeclaration& option) {
    switch (option.Kind) {
    case OptionKind::Flag: return lead + std::string(option.Names.front()) + "\n";
    case OptionKind::OneOfFlags: return lead + Joined(option.Names, "\n" + lead) + "\n";
    case OptionKind::Choice: return lead + std::string(option.Names.front()) + " " + Joined(option.Choices, "|") + "\n";
    case OptionKind::Name:
    case OptionKind::Number:
        return lead + std::string(option.Names.front()) + " " + std::string(option.Placeholder) + "\n";
    }
    return "";
}

}  // namespace

std::string OptionListing(const ProgramDeclaration& program) {
    const std::string name(program.Name);
    std::string out;
    for (const OptionDeclaration* option : program.Options) out += Lines(name + " ", *option);
    for (const CommandDeclaration& command : program.Commands) {
        const std::string lead = name + " " + std::string(command.Name);
        out += lead + "\n";
        for (const OptionDeclaration* option : command.Options) out += Lines(lead + " ", *option);
    }
    return out;
}

}  // namespace tavrik
