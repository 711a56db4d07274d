/*
 * Builds a bash script as one string. The script's main function offers the commands and the
 * program's own options for the first word, then branches on the command in that word. CommandArm
 * writes each branch, with the arms of ValueArm ahead of the general choice between option names
 * and files. File names go through a helper function in the script, which takes the pattern made
 * by Glob. BashCompletion names that helper once and hands the name down, so definition and calls
 * agree.
 */
#include "command/bash_completion.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "command/word_list.h"

namespace tavrik {
namespace {

// The lambda takes unsigned char because std::toupper is undefined for a negative char.
std::string Upper(std::string_view word) {
    std::string out(word);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The extended glob of the names of a kind: "*.bmp", "*.@(png|PNG|jpg|JPG)".
std::string Glob(const FileKind& kind) {
    // Only all capitals are added for AnyCase: "png" gives "png" and "PNG", but "Png" matches
    // neither.
    std::vector<std::string> extensions;
    for (const std::string_view extension : kind.Extensions) {
        extensions.emplace_back(extension);
        if (kind.AnyCase) extensions.push_back(Upper(extension));
    }
    // The script's file function tests for exactly this "*" to offer files without a filter.
    if (extensions.empty()) return "*";
    if (extensions.size() == 1) return "*." + extensions.front();
    std::string glob = "*.@(";
    // The glob ends in "(" only before the first alternative, so each later one gets a "|" in
    // front.
    for (const std::string& extension : extensions) glob += (glob.back() == '(' ? "" : "|") + extension;
    return glob + ")";
}

// The "--" keeps a typed word such as "-o" from being read as an option of compgen itself.
std::string Words(const std::string& words) { return "COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\"))"; }

// What is offered after the option: its values, files, or nothing for a number or a word.
std::string ValueArm(const OptionDeclaration& option, const std::string& files) {
    // Joined with " | ", the names become the alternatives of one case pattern, so "-o" and a
    // longer name share an arm.
    const std::string names = Joined(option.Names, " | ");
    switch (option.Kind) {
    case OptionKind::Flag:
    // No arm: the word after a flag is completed as if the flag were not there.
    case OptionKind::OneOfFlags: return "";
    case OptionKind::Name:
        return "        " + names + ") " + files + " \"" + Glob(option.Completes) + "\"; return ;;\n";
    case OptionKind::Choice: return "        " + names + ") " + Words(Joined(option.Choices, " ")) + "; return ;;\n";
    case OptionKind::Number:
    case OptionKind::Address:
    // The arm returns with nothing set, as otherwise files would be offered where a number or word
    // is due.
    case OptionKind::Word: return "        " + names + ") return ;;\n";
    }
    return "";
}

std::string CommandArm(const ProgramDeclaration& program, const CommandDeclaration& command, const std::string& files) {
    std::string values;
    std::string names;
    for (const OptionDeclaration* option : command.Options) {
        values += ValueArm(*option, files);
        names += (names.empty() ? "" : " ") + Joined(option->Names, " ");
    }
    if (program.Help != nullptr) names += (names.empty() ? "" : " ") + Joined(program.Help->Names, " ");
    std::string arm = "    " + std::string(command.Name) + ")\n";
    // These arms return before the test for "-" below, so the word after an option is completed as
    // that option's value.
    if (!values.empty()) arm += "        case $prev in\n" + values + "        esac\n";
    arm += "        if [[ $cur == -* ]]; then\n";
    arm += "            " + Words(names) + "\n";
    arm += "        else\n";
    arm += "            " + files + " \"" + Glob(command.Reads) + "\"\n";
    arm += "        fi\n";
    return arm + "        ;;\n";
}

}  // namespace

std::string BashCompletion(const ProgramDeclaration& program) {
    // A name like "tavrik-cli" gives the functions _tavrik_cli and _tavrik_cli_files.
    std::string function = "_" + std::string(program.Name);
    std::ranges::replace(function, '-', '_');
    const std::string files = function + "_files";
    std::string first;
    for (const CommandDeclaration& command : program.Commands) first += std::string(command.Name) + " ";
    for (const OptionDeclaration* option : program.Options) first += Joined(option->Names, " ") + " ";
    // Takes off the last space. The program must declare at least one command or option, since
    // pop_back needs a string that is not empty.
    first.pop_back();

    std::string out = "# bash completion for " + std::string(program.Name) +
                      ": its commands, each command's options, and\n"
                      "# files of the kind each command reads. Made by the build from the\n"
                      "# program's declaration of its command line.\n\n";
    out += files + "() {  # the pattern of the names to offer, and folders to go into\n";
    // Splitting at line breaks alone keeps a file name with spaces as one entry. It is local, so
    // the word lists elsewhere still split at spaces.
    out += "    local IFS=$'\\n'\n";
    out += "    if [[ $1 == \"*\" ]]; then\n";
    out += "        COMPREPLY=($(compgen -f -- \"$cur\"))\n";
    out += "    else\n";
    // With "!" in front, -X drops the names that do not match; plusdirs then adds the folders.
    out += "        COMPREPLY=($(compgen -o plusdirs -f -X \"!$1\" -- \"$cur\"))\n";
    out += "    fi\n}\n\n";
    out += function + "() {\n";
    out += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n";
    out += "    if ((COMP_CWORD == 1)); then\n";
    out += "        " + Words(first) + "\n";
    out += "        return\n";
    out += "    fi\n";
    out += "    case ${COMP_WORDS[1]} in\n";
    for (const CommandDeclaration& command : program.Commands) out += CommandArm(program, command, files);
    out += "    esac\n}\n\n";
    // The "*.@(...)" patterns need extglob when they are matched. In the functions they stand in
    // quotes, so setting it after the definitions is early enough.
    out += "shopt -s extglob\n";
    out += "complete -o filenames -F " + function + " " + std::string(program.Name) +
           "  # names with spaces are quoted, folders end in /\n";
    return out;
}

}  // namespace tavrik
