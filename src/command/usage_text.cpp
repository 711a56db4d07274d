/*
 * Builds the usage texts from the program's declarations, keeping nothing between calls. A form
 * starts as a list of words, each a unit that is never split, which Form then fills into lines.
 * Paragraph sets a help text beside its command's name in a column that the caller chooses. The
 * public functions join these pieces, and the whole usage and a single command's share the same
 * form and paragraph code, so that both read alike.
 */
#include "command/usage_text.h"

#include <algorithm>
#include <vector>

#include "command/word_list.h"

namespace tavrik {
namespace {

// Its length is also the indent of the later forms and part of Hang, so the columns stay aligned
// if it changes.
constexpr std::string_view kLead = "Usage: ";
// A form longer than this goes on in a line of its own, under the command.
constexpr std::size_t kFormWidth = 80;

// The form's words, filled into lines; the usage's first form follows "Usage: ".
std::string Form(const std::vector<std::string>& words, bool first, std::size_t hang) {
    std::string out = first ? std::string(kLead) : std::string(kLead.size(), ' ');
    std::size_t line = out.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Words 0 and 1 stay on the first line whatever their length. With 70 columns filled, a
        // word of 9 makes 70 + 1 + 9 = 80 and still fits, while one of 10 starts a new line. A
        // word wider than the room after the indent runs past the width.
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

// "[--format hex|bin|c]", "-o BITMAP.bmp", "[--from SOURCE]..."
std::string OptionForm(const OptionDeclaration& option) {
    std::string form = Joined(ShownNames(option), " | ");
    const std::string value = ShownValue(option);
    if (!value.empty()) form += " " + value;
    if (option.Required.empty()) form = "[" + form + "]";
    // An option that takes a value and has no Once text may be repeated, so the dots go outside
    // the brackets; a flag never gets them.
    return !value.empty() && option.Once.empty() ? form + "..." : form;
}

std::vector<std::string> CommandWords(const ProgramDeclaration& program, const CommandDeclaration& command) {
    std::vector<std::string> words{std::string(program.Name), std::string(command.Name)};
    const bool operands = !command.Operands.empty();
    if (operands && command.OperandsFirst) words.emplace_back(command.Operands);
    // Each option goes in as one word, names and value together, so a line never breaks inside its
    // brackets.
    for (const OptionDeclaration* option : command.Options) words.push_back(OptionForm(*option));
    if (operands && !command.OperandsFirst) words.emplace_back(command.Operands);
    return words;
}

std::vector<std::string> ProgramWords(const ProgramDeclaration& program) {
    std::string options;
    for (const OptionDeclaration* option : program.Options)
        options += (options.empty() ? "" : " | ") + std::string(option->Names.front());
    // All the options make up a single word, the second, which Form never moves to a new line.
    return {std::string(program.Name), options};
}

// The paragraph's lines under the command's name, which leads the first.
std::string Paragraph(std::string_view name, std::string_view help, std::size_t column) {
    std::string out;
    // `column` must be no less than the name's length, as the unsigned difference would wrap round
    // to a huge count; the callers pass at least two more.
    std::string lead = std::string(name) + std::string(column - name.size(), ' ');
    for (std::size_t at = 0; at < help.size();) {
        const std::size_t end = help.find('\n', at);
        // On a last line without a line feed `end` is npos, and substr cuts the oversized length
        // at the end of the text. An empty help gives no lines at all, not even the name.
        out += lead + std::string(help.substr(at, end - at)) + "\n";
        lead.assign(column, ' ');
        at = end == std::string_view::npos ? help.size() : end + 1;
    }
    return out;
}

// "  -o, --output FILE"
std::string OptionLine(const OptionDeclaration& option) {
    const std::string value = ShownValue(option);
    return "  " + Joined(option.Names, ", ") + (value.empty() ? "" : " " + value) + "\n";
}

std::string ExitStatusLines(const CommandDeclaration& command) {
    const std::string also = command.FailsOn.empty() ? "" : ", or " + std::string(command.FailsOn);
    return "Exit status:\n"
           "  0  the job is done\n"
           "  1  refused or failed" +
           also +
           "\n"
           "  2  a wrong command line\n";
}

// The column where the command's name starts in a form: a program name of 10 characters gives 7 +
// 10 + 1 = 18.
std::size_t Hang(const ProgramDeclaration& program) { return kLead.size() + program.Name.size() + 1; }

}  // namespace

std::span<const std::string_view> ShownNames(const OptionDeclaration& option) {
    // first(1) needs at least one name in the declaration.
    return option.Kind == OptionKind::OneOfFlags ? option.Names : option.Names.first(1);
}

std::string ShownValue(const OptionDeclaration& option) {
    switch (option.Kind) {
    case OptionKind::Flag:
    case OptionKind::OneOfFlags: return "";
    case OptionKind::Choice: return Joined(option.Choices, "|");
    case OptionKind::Name:
    case OptionKind::Word:
    case OptionKind::Number:
    case OptionKind::Address: return std::string(option.Placeholder);
    }
    return "";
}

std::string UsageText(const ProgramDeclaration& program) {
    const std::size_t hang = Hang(program);
    std::string out;
    for (const CommandDeclaration& command : program.Commands)
        out += Form(CommandWords(program, command), out.empty(), hang);
    // `out` is still empty here if the program has no commands, and then this form takes the
    // "Usage: " lead.
    out += Form(ProgramWords(program), out.empty(), hang) + "\n";
    std::size_t column = 0;
    // One column serves all the paragraphs: the longest name and two spaces, so names of 5 and 8
    // characters give 10.
    for (const CommandDeclaration& command : program.Commands) column = std::max(column, command.Name.size() + 2);
    for (const CommandDeclaration& command : program.Commands) out += Paragraph(command.Name, command.Help, column);
    return out + "\n" + std::string(program.Epilogue);
}

std::string CommandForm(const ProgramDeclaration& program, const CommandDeclaration& command) {
    return Form(CommandWords(program, command), true, Hang(program));
}

std::string CommandUsage(const ProgramDeclaration& program, const CommandDeclaration& command) {
    std::string out =
        CommandForm(program, command) + "\n" + Paragraph(command.Name, command.Help, command.Name.size() + 2);
    out += "\nOptions:\n";
    for (const OptionDeclaration* option : command.Options) out += OptionLine(*option);
    // The help option is held by the program, apart from the command's own list, and may be null.
    if (program.Help != nullptr) out += OptionLine(*program.Help);
    return out + "\n" + ExitStatusLines(command);
}

}  // namespace tavrik
