#pragma once

// A program's command line as data: its commands, their options, what the
// manual page says of each and the files they read. The parser, the usage
// text, the bash completion and the manual page's options are all made from
// one declaration, so that none of them can tell of an option the others do
// not know, nor of another range.

#include <span>
#include <string_view>

namespace tavrik {

// Files of one kind, by their extensions; no extensions is any file.
struct FileKind {
    std::span<const std::string_view> Extensions{};
    bool AnyCase = false;  // taken in capitals too
};

enum class OptionKind {
    Flag,        // given alone, any number of times
    OneOfFlags,  // each name a flag of its own, and at most one of them given
    Name,        // takes a file's name, not empty
    Word,        // takes a word of the user's that is no file, not empty
    Choice,      // takes one of Choices
    Number,      // takes a whole number from Min up to Max
    Address,     // takes a byte's address, decimal or hexadecimal after "0x", below 2^32
};

struct OptionDeclaration {
    // The first name is the one shown; the others are taken as well. The
    // names of OneOfFlags are shown all.
    std::span<const std::string_view> Names{};
    OptionKind Kind = OptionKind::Flag;
    std::string_view Placeholder{};               // the value as the usage shows it: "FILE", "N"
    std::span<const std::string_view> Choices{};  // of a Choice, shown in place of a placeholder
    // What a wrong value is told, after "NAME needs " (a Name, a Word) or "NAME takes "
    // (a Number, followed by ", MIN to MAX" when Max is set; an Address).
    std::string_view Wants{};
    int Min = 0;
    int Max = 0;
    // Given twice, "the ONCE is given twice"; empty: any number of times.
    std::string_view Once{};
    // Not empty for an option the command cannot do without: why it is needed.
    std::string_view Required{};
    FileKind Completes{};  // the files a completion offers for a Name
};

// A paragraph of the manual page, in scdoc's marks: its tag names Option by
// all its names, or by Name alone, one of OneOfFlags, then Also, each with its
// value as the usage shows it. Text is lines, each ended by a line break, in
// which %min% and %max% stand for Option's range.
struct ManualEntry {
    const OptionDeclaration* Option = nullptr;
    const OptionDeclaration* Also = nullptr;
    std::string_view Name{};
    std::string_view Text{};
};

struct CommandDeclaration {
    std::string_view Name{};
    std::string_view Operands{};  // as the usage shows them: "BITMAP..."
    bool OperandsFirst = false;   // shown before the options
    std::span<const OptionDeclaration* const> Options{};
    FileKind Reads{};
    // What else the command exits with 1 on, besides a failure: "a fault found".
    std::string_view FailsOn{};
    std::string_view Help{};                // lines of the usage's paragraph, each ended by a line break
    std::span<const ManualEntry> Manual{};  // its options in the manual page, in order
};

struct ProgramDeclaration {
    std::string_view Name{};
    std::span<const CommandDeclaration> Commands{};
    std::span<const OptionDeclaration* const> Options{};  // given in place of a command
    // The one of Options taken after a command too, for that command's usage.
    const OptionDeclaration* Help = nullptr;
    std::string_view Epilogue{};            // the usage's last paragraph
    std::span<const ManualEntry> Manual{};  // Options in the manual page, in order
};

}  // namespace tavrik
