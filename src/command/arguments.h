#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/declaration.h"

namespace tavrik {

// A command's arguments as its declaration reads them. Options are asked for
// by their first name; the value of one of OneOfFlags is the name given.
class ParsedArguments {
public:
    ParsedArguments(const CommandDeclaration& command, std::span<const std::string> args);

    bool Has(std::string_view option) const;
    // The last value given, or `otherwise` when the option was not given.
    std::string Value(std::string_view option, const std::string& otherwise = "") const;
    int Number(std::string_view option, int otherwise) const;
    std::uint32_t Address(std::string_view option, std::uint32_t otherwise) const;
    std::vector<std::string> Values(std::string_view option) const;
    // The arguments that are no options, in order.
    const std::vector<std::string>& Files() const { return files_; }

    // Raises UsageError for the first Required option not given. Apart from
    // the parse, so that a command says first what is wrong with its files.
    void CheckRequired() const;

private:
    void Take(const OptionDeclaration& option, const std::string& given, const std::optional<std::string>& value);
    const OptionDeclaration& Declared(std::string_view option) const;

    const CommandDeclaration& command_;
    std::map<std::string_view, std::vector<std::string>> values_;
    std::vector<std::string> files_;
};

// The option of those that `name` names, or nullptr.
const OptionDeclaration* FindOption(std::span<const OptionDeclaration* const> options, std::string_view name);

// The declaration of `name`, or nullptr when the program has no such command.
const CommandDeclaration* FindCommand(const ProgramDeclaration& program, std::string_view name);

// Whether the command's arguments give the program's help option where an
// option may stand, so that the command's usage is shown and nothing done.
bool AsksForHelp(const ProgramDeclaration& program, const CommandDeclaration& command,
                 std::span<const std::string> args);

// What an unknown command or option is told of the one meant, or nothing.
std::string UnknownCommandHint(const ProgramDeclaration& program, std::string_view given);

}  // namespace tavrik
