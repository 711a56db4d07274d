/*
 * Reads a command's arguments against the declarations of its options. The constructor walks them
 * once, sorting them into files and options, and Take checks each value before storing it under
 * the option's first name, so the getters can convert without reporting errors. A user's mistake
 * raises UsageError; asking for an option the command does not declare raises logic_error.
 * CheckRequired is a call of its own, which the constructor does not make, and AsksForHelp works
 * on the bare arguments, before or without parsing.
 */
#include "command/arguments.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include "command/did_you_mean.h"
#include "command/usage_error.h"
#include "command/word_list.h"

namespace tavrik {
namespace {

// A whole number of at most six digits, after a minus sign where `negative`.
std::optional<int> WholeNumber(const std::string& text, bool negative) {
    const bool minus = negative && text.starts_with('-');
    const std::string digits = text.substr(minus ? 1 : 0);
    // Six digits at most keep std::stoi below from overflowing. Where no minus is allowed, "-5"
    // keeps its sign in `digits` and is refused as a character that is no digit.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return minus ? -std::stoi(digits) : std::stoi(digits);
}

// An address as a user writes it: decimal, or hexadecimal after "0x" or "0X";
// nothing of 2^32 or more, which no listing's address reaches.
std::optional<std::uint32_t> AddressNumber(const std::string& text) {
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const std::string digits = text.substr(hex ? 2 : 0);
    const std::string_view allowed = hex ? "0123456789ABCDEFabcdef" : "0123456789";
    // Ten digits, even hexadecimal ones, fit the 64-bit conversion, so it cannot throw; the next
    // test then passes 4294967295 and refuses 4294967296. A bare "0x" leaves no digits and is
    // refused here.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of(allowed) != std::string::npos)
        return std::nullopt;
    const unsigned long long value = std::stoull(digits, nullptr, hex ? 16 : 10);
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Decides whether an option takes the following argument with it. The constructor and AsksForHelp
// both ask it, so they agree on which words are values.
bool TakesValue(const OptionDeclaration& option) {
    return option.Kind != OptionKind::Flag && option.Kind != OptionKind::OneOfFlags;
}

// What is wrong with the value given, after the option's name, if anything.
std::optional<std::string> Fault(const OptionDeclaration& option, const std::optional<std::string>& value) {
    switch (option.Kind) {
    case OptionKind::Flag:
    case OptionKind::OneOfFlags: return std::nullopt;
    case OptionKind::Name:
    case OptionKind::Word:
        if (value && !value->empty()) return std::nullopt;
        return "needs " + std::string(option.Wants);
    case OptionKind::Choice:
        if (value && std::ranges::find(option.Choices, *value) != option.Choices.end()) return std::nullopt;
        return "takes " + Joined(option.Choices, ", ", " or ");
    case OptionKind::Number: {
        // A missing value is read as "", which is no number, so it gets the same message as a
        // malformed one. A minus sign is accepted only when the option's minimum is negative.
        const auto n = WholeNumber(value.value_or(""), option.Min < 0);
        // A Max of 0 means no upper limit: with Min 1 and Max 0, 500 passes and 0 is refused.
        if (n && *n >= option.Min && (option.Max == 0 || *n <= option.Max)) return std::nullopt;
        std::string wants = "takes " + std::string(option.Wants);
        if (option.Max != 0) wants += ", " + std::to_string(option.Min) + " to " + std::to_string(option.Max);
        return wants;
    }
    case OptionKind::Address:
        if (AddressNumber(value.value_or(""))) return std::nullopt;
        return "takes " + std::string(option.Wants);
    }
    return std::nullopt;
}

std::vector<std::string_view> AllNames(std::span<const OptionDeclaration* const> options) {
    std::vector<std::string_view> names;
    for (const OptionDeclaration* option : options)
        names.insert(names.end(), option->Names.begin(), option->Names.end());
    return names;
}

// The option an argument names, and whether its value is after "="; only a
// long option takes one there.
std::pair<std::string, bool> OptionGiven(const std::string& arg) {
    // "--scale=4" gives "--scale" and true. Without an equals sign the position is npos, and
    // substr returns the whole argument; "-o=x" also stays whole, as it is no long option.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    return {arg.substr(0, equals), equals != std::string::npos};
}

// A lone "-" is too short to be an option and so lands among the files, where it can stand for a
// standard stream.
bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-'; }

}  // namespace

ParsedArguments::ParsedArguments(const CommandDeclaration& command, std::span<const std::string> args)
    : command_(command) {
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first "--" is dropped. Whatever follows is a file, even a second "--" or a name
        // that begins with a minus.
        if (!ended && arg == "--") {
            ended = true;
        } else if (ended || !IsOption(arg)) {
            files_.push_back(arg);
        } else {
            const auto [name, equals] = OptionGiven(arg);
            const OptionDeclaration* option = FindOption(command.Options, name);
            if (!option)
                throw UsageError("unknown option \"" + arg + "\"" + DidYouMean(name, AllNames(command.Options)));
            if (equals && !TakesValue(*option)) throw UsageError("unknown option \"" + arg + "\"");
            // Stays without a value when the option is the last argument, and Take then words the
            // fault, while "--name=" gives an empty string. The next argument is taken even when
            // it begins with a minus, which is how a negative number gets through.
            std::optional<std::string> value;
            if (equals)
                value = arg.substr(name.size() + 1);
            else if (TakesValue(*option) && i + 1 < args.size())
                value = args[++i];
            Take(*option, name, value);
        }
    }
}

void ParsedArguments::Take(const OptionDeclaration& option, const std::string& given,
                           const std::optional<std::string>& value) {
    if (const auto fault = Fault(option, value)) throw UsageError(given + " " + *fault);
    // Keyed by the first declared name, so the short and long spellings of an option share one
    // list.
    std::vector<std::string>& values = values_[option.Names.front()];
    // Flags of one group exclude each other, and repeating the same one is refused too. Other
    // options may be repeated unless Once is set, and their values then collect in the order
    // given.
    if (!values.empty() && option.Kind == OptionKind::OneOfFlags)
        throw UsageError("give one of " + Joined(option.Names, ", ", " and "));
    if (!values.empty() && !option.Once.empty())
        throw UsageError("the " + std::string(option.Once) + " is given twice");
    // For a group of flags the name given is stored as the value, so that Value tells which of
    // them was chosen.
    values.push_back(option.Kind == OptionKind::OneOfFlags ? given : value.value_or(""));
}

// Accepts an option's first name only. An alias or a misspelling in the program's own code thus
// fails loudly instead of reading as an option that was not given.
const OptionDeclaration& ParsedArguments::Declared(std::string_view option) const {
    const OptionDeclaration* found = FindOption(command_.Options, option);
    if (!found || found->Names.front() != option)
        throw std::logic_error(std::string(command_.Name) + " declares no option " + std::string(option));
    return *found;
}

bool ParsedArguments::Has(std::string_view option) const { return values_.contains(Declared(option).Names.front()); }

std::string ParsedArguments::Value(std::string_view option, const std::string& otherwise) const {
    const auto found = values_.find(Declared(option).Names.front());
    // When an option was repeated the last value wins; Values returns them all.
    return found == values_.end() ? otherwise : found->second.back();
}

int ParsedArguments::Number(std::string_view option, int otherwise) const {
    // Take has already let the text through as a number of at most six digits, so std::stoi does
    // not throw for a Number option.
    return Has(option) ? std::stoi(Value(option)) : otherwise;
}

std::uint32_t ParsedArguments::Address(std::string_view option, std::uint32_t otherwise) const {
    return Has(option) ? AddressNumber(Value(option)).value_or(otherwise) : otherwise;
}

std::vector<std::string> ParsedArguments::Values(std::string_view option) const {
    const auto found = values_.find(Declared(option).Names.front());
    return found == values_.end() ? std::vector<std::string>{} : found->second;
}

void ParsedArguments::CheckRequired() const {
    for (const OptionDeclaration* option : command_.Options) {
        // The options are tried in the order they are declared, so with several missing the
        // message names the first only.
        if (option->Required.empty() || values_.contains(option->Names.front())) continue;
        throw UsageError(std::string(command_.Name) + " needs " + std::string(option->Names.front()) + " " +
                         std::string(option->Placeholder) + ", " + std::string(option->Required));
    }
}

const OptionDeclaration* FindOption(std::span<const OptionDeclaration* const> options, std::string_view name) {
    for (const OptionDeclaration* option : options)
        if (std::ranges::find(option->Names, name) != option->Names.end()) return option;
    return nullptr;
}

const CommandDeclaration* FindCommand(const ProgramDeclaration& program, std::string_view name) {
    const auto found = std::ranges::find(program.Commands, name, &CommandDeclaration::Name);
    return found == program.Commands.end() ? nullptr : &*found;
}

bool AsksForHelp(const ProgramDeclaration& program, const CommandDeclaration& command,
                 std::span<const std::string> args) {
    if (program.Help == nullptr) return false;
    // Follows the constructor's rules: it stops at "--" and steps over the value of an option, so
    // a "--help" standing where a value belongs is no request. Unknown options are passed over, so
    // help is still found beside a mistyped one.
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (!IsOption(args[i])) continue;
        const auto [name, equals] = OptionGiven(args[i]);
        if (std::ranges::find(program.Help->Names, name) != program.Help->Names.end()) return !equals;
        const OptionDeclaration* option = FindOption(command.Options, name);
        if (option && TakesValue(*option) && !equals) ++i;
    }
    return false;
}

std::string UnknownCommandHint(const ProgramDeclaration& program, std::string_view given) {
    // The first word may be a mistyped option of the program as well as a mistyped command, so
    // both kinds of name are offered as likely matches.
    std::vector<std::string_view> names = AllNames(program.Options);
    for (const CommandDeclaration& command : program.Commands) names.push_back(command.Name);
    return DidYouMean(given, names);
}

}  // namespace tavrik
