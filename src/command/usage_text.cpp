#include "command/usage_text.h"

#include <algorithm>
#include <vector>

#include "command/word_list.h"

namespace tavrik {
namespace {

constexpr std::string_view kLead = "Usage: ";
// A form longer than this goes on in a line of its own, under the command.
constexpr std::size_t kFormWidth = 120;

// The form's words, filled into lines; the first begins with `first`.
std::string Form(const std::vector<std::string>& words, bool first, std::size_t hang) {
    std::string out = first ? std::string(kLead) : std::string(kLead.size(), ' ');
    std::size_t line = out.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 1 && line + 1 + words[i].size() > kFormWidth) {
            out += "\n" + std::string(hang, ' ');
            line = hang;
        } else if (i > 0) {
            out += ' ';
            ++line;
        }
        out += words[i];
        line += words[i].size();
    }
    return out + "\n";
}

std::vector<std::string> CommandWords(const ProgramDeclaration& program, const CommandDeclaration& command) {
    std::vector<std::string> words{std::string(program.Name), std::string(command.Name)};
    if (command.OperandsFirst) words.emplace_back(command.Operands);
    for (const OptionDeclaration* option : command.Options) words.push_back(OptionForm(*option));
    if (!command.OperandsFirst && !command.Operands.empty()) words.emplace_back(command.Operands);
    return words;
}

std::vector<std::string> ProgramWords(const ProgramDeclaration& program) {
    std::string options;
    for (const OptionDeclaration* option : program.Options)
        options += (options.empty() ? "" : " | ") + std::string(option->Names.front());
    return {std::string(program.Name), options};
}

// The paragraph's lines under the command's name, which leads the first.
std::string Paragraph(std::string_view name, std::string_view help, std::size_t column) {
    std::string out;
    std::string lead = std::string(name) + std::string(column - name.size(), ' ');
    for (std::size_t at = 0; at < help.size();) {
        const std::size_t end = help.find('\n', at);
        out += lead + std::string(help.substr(at, end - at)) + "\n";
        lead.assign(column, ' ');
        at = end == std::string_view::npos ? help.size() : end + 1;
    }
    return out;
}

}  // namespace

std::string OptionForm(const OptionDeclaration& option) {
    std::string form;
    switch (option.Kind) {
    case OptionKind::Flag: form = option.Names.front(); break;
    case OptionKind::OneOfFlags: form = Joined(option.Names, " | "); break;
    case OptionKind::Choice: form = std::string(option.Names.front()) + " " + Joined(option.Choices, "|"); break;
    case OptionKind::Name:
    case OptionKind::Number: form = std::string(option.Names.front()) + " " + std::string(option.Placeholder); break;
    }
    if (option.Required.empty()) form = "[" + form + "]";
    const bool repeats =
        option.Kind != OptionKind::Flag && option.Kind != OptionKind::OneOfFlags && option.Once.empty();
    return repeats ? form + "..." : form;
}

std::string UsageText(const ProgramDeclaration& program) {
    const std::size_t hang = kLead.size() + program.Name.size() + 1;
    std::string out;
    for (const CommandDeclaration& command : program.Commands)
        out += Form(CommandWords(program, command), out.empty(), hang);
    out += Form(ProgramWords(program), out.empty(), hang) + "\n";
    std::size_t column = 0;
    for (const CommandDeclaration& command : program.Commands) column = std::max(column, command.Name.size() + 2);
    for (const CommandDeclaration& command : program.Commands) out += Paragraph(command.Name, command.Help, column);
    return out + "\n" + std::string(program.Epilogue);
}

}  // namespace tavrik
