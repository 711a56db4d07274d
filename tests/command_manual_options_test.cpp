/*
 * Checks how a manual page gets its option entries: lines such as "%options paint%" are replaced
 * by text built from the declarations. A small painter program shows the exact output and the
 * pages that are refused. The last test then holds tavrik-cli's own manual to its declarations by
 * comparing two sets of names, those the entries describe and those the options declare, and by
 * looking for ranges written out by hand.
 */
#include "command/manual_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "command/arguments.h"
#include "command/tavrik_cli_interface.h"
#include "support/expect_error.h"

namespace tavrik {
namespace {

constexpr std::string_view kOutputNames[] = {"-o", "--output"};
constexpr std::string_view kSpeedNames[] = {"--fast", "--slow"};
constexpr std::string_view kColourNames[] = {"--colour"};
constexpr std::string_view kColours[] = {"red", "green"};
constexpr std::string_view kCoatNames[] = {"--coats"};
constexpr std::string_view kAcrossNames[] = {"--across"};
constexpr std::string_view kDownNames[] = {"--down"};
constexpr std::string_view kHelpNames[] = {"--help", "-h"};

constexpr OptionDeclaration kOutput{.Names = kOutputNames, .Kind = OptionKind::Name, .Placeholder = "FILE"};
constexpr OptionDeclaration kSpeed{.Names = kSpeedNames, .Kind = OptionKind::OneOfFlags};
constexpr OptionDeclaration kColour{.Names = kColourNames, .Kind = OptionKind::Choice, .Choices = kColours};
// The negative Min shows that the sign is kept when %min% is filled in, and the entry's text uses
// %max% twice to show that each place is filled.
constexpr OptionDeclaration kCoats{
    .Names = kCoatNames, .Kind = OptionKind::Number, .Placeholder = "N", .Min = -3, .Max = 12};
constexpr OptionDeclaration kAcross{.Names = kAcrossNames, .Kind = OptionKind::Number, .Placeholder = "DOTS"};
constexpr OptionDeclaration kDown{.Names = kDownNames, .Kind = OptionKind::Number, .Placeholder = "DOTS"};
constexpr OptionDeclaration kHelp{.Names = kHelpNames};

// Name narrows an entry to one flag of several, so --fast does not appear in the output. Also adds
// a second option to the same heading, as with --across and --down. Without either, the heading
// lists the option's names, each followed by its placeholder or its choices.
constexpr ManualEntry kPaintManual[] = {
    {.Option = &kOutput, .Text = "The wall.\n"},
    {.Option = &kSpeed, .Name = "--slow", .Text = "Takes its time.\n"},
    {.Option = &kColour, .Text = "*red* or\n*green*.\n"},
    {.Option = &kCoats, .Text = "From %min% to %max%; %max% at most.\n"},
    {.Option = &kAcross, .Also = &kDown, .Text = "Moves it.\n"},
};
constexpr ManualEntry kProgramManual[] = {{.Option = &kHelp, .Text = "Helps.\n"}};
constexpr const OptionDeclaration* kPaintOptions[] = {&kOutput, &kSpeed, &kColour, &kCoats, &kAcross, &kDown};
// look has no manual entries, so a page need not have a place for it, and one that does is
// refused.
constexpr CommandDeclaration kCommands[] = {
    {.Name = "paint", .Options = kPaintOptions, .Manual = kPaintManual},
    {.Name = "look"},
};
// The program's own entries go to the plain "%options%" line. They are taken from Manual: Options
// is not set here, yet --help appears on the page.
constexpr ProgramDeclaration kProgram{.Name = "painter", .Commands = kCommands, .Manual = kProgramManual};

TEST(ManualWithOptions, PutsEachCommandsEntriesInItsPlaceTaggedByTheirNamesAndValues) {
    // Each line of an entry's text gets its own tab, as the two lines of --colour show, and a
    // blank line stands between entries but not doubled after the last one.
    EXPECT_EQ(ManualWithOptions("# PAINT\n\n%options paint%\n\n# OPTIONS\n\n%options%\n\n# END\n", kProgram),
              "# PAINT\n"
              "\n"
              "*-o* _FILE_, *--output* _FILE_\n"
              "\tThe wall.\n"
              "\n"
              "*--slow*\n"
              "\tTakes its time.\n"
              "\n"
              "*--colour* *red*|*green*\n"
              "\t*red* or\n"
              "\t*green*.\n"
              "\n"
              "*--coats* _N_\n"
              "\tFrom -3 to 12; 12 at most.\n"
              "\n"
              "*--across* _DOTS_, *--down* _DOTS_\n"
              "\tMoves it.\n"
              "\n"
              "# OPTIONS\n"
              "\n"
              "*--help*, *-h*\n"
              "\tHelps.\n"
              "\n"
              "# END\n");
}

TEST(ManualWithOptions, RefusesAPageWithoutAPlaceForEveryCommandOrWithAPlaceOfNone) {
    struct Row {
        std::string_view name;
        std::string_view page;
        std::string message;
    };
    // A place can be used once. The second "%options paint%" is refused with the same message as a
    // command that does not exist or has no entries.
    const Row rows[] = {
        {"no place for a command", "%options%\n", "The manual page has no line \"%options paint%\" for the options"},
        {"no place for the program's own", "%options paint%\n",
         "The manual page has no line \"%options%\" for the options"},
        {"a command without entries", "%options%\n%options paint%\n%options look%\n",
         "The manual page has \"%options look%\", which names no command's options"},
        {"twice", "%options%\n%options paint%\n%options paint%\n",
         "The manual page has \"%options paint%\", which names no command's options"},
        {"no command", "%options%\n%options paint%\n%options wall%\n",
         "The manual page has \"%options wall%\", which names no command's options"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW_MSG(ManualWithOptions(row.page, kProgram), Exception, row.message);
    }
}

// The set holds views into the declarations, so it must not outlive them. As a set it ignores
// order and repeats, and two lists compare equal if they have the same names.
std::set<std::string_view> NamesOf(std::span<const OptionDeclaration* const> options) {
    std::set<std::string_view> names;
    for (const OptionDeclaration* option : options) names.insert(option->Names.begin(), option->Names.end());
    return names;
}

// An entry with a Name counts for that flag alone. From kPaintManual this would give --slow but
// not --fast, so flags described one by one need an entry each.
std::set<std::string_view> NamesOf(std::span<const ManualEntry> manual) {
    std::set<std::string_view> names;
    for (const ManualEntry& entry : manual) {
        if (entry.Name.empty())
            names.insert(entry.Option->Names.begin(), entry.Option->Names.end());
        else
            names.insert(entry.Name);
        if (entry.Also != nullptr) names.insert(entry.Also->Names.begin(), entry.Also->Names.end());
    }
    return names;
}

// An option added to tavrik-cli without a word in its manual page, or a
// range written out where the declaration's would go, is caught here.
TEST(ManualWithOptions, TavrikCliTellsOfEveryOptionItTakesAndOfEachRangeFromItsDeclaration) {
    const ProgramDeclaration& cli = TavrikCliInterface();
    // Equality catches both directions: an option without an entry, and an entry for an option
    // that is not taken.
    EXPECT_EQ(NamesOf(cli.Manual), NamesOf(cli.Options));
    for (const CommandDeclaration& command : cli.Commands) {
        SCOPED_TRACE(command.Name);
        EXPECT_EQ(NamesOf(command.Manual), NamesOf(command.Options));
        for (const ManualEntry& entry : command.Manual) {
            const OptionDeclaration& option = *entry.Option;
            // A Max of 0 counts as no maximum, so there is no range to look for.
            if (option.Kind != OptionKind::Number || option.Max == 0) continue;
            SCOPED_TRACE(option.Names.front());
            // For --scale, with its range of 1 to 32, this is "1 to 32". Finding it in the raw
            // text means the numbers were typed in and would go stale when the declaration
            // changes.
            const std::string range = std::to_string(option.Min) + " to " + std::to_string(option.Max);
            EXPECT_EQ(entry.Text.find(range), std::string_view::npos) << entry.Text;
        }
    }
    // The ranges the page gives, each from the declaration.
    const CommandDeclaration* const commands[] = {FindCommand(cli, "preview"), FindCommand(cli, "prepare")};
    for (const std::string_view name :
         {"--scale", "--threshold", "--zoom", "--offset-x", "--brightness", "--contrast"}) {
        SCOPED_TRACE(name);
        const ManualEntry* found = nullptr;
        // Entries are matched by the first name of their Option, not by Also. The search does not
        // stop at a match, so the last one found is kept.
        for (const CommandDeclaration* command : commands)
            for (const ManualEntry& entry : command->Manual)
                if (entry.Option->Names.front() == name) found = &entry;
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found->Text.find("%min%"), std::string_view::npos) << found->Text;
        EXPECT_NE(found->Text.find("%max%"), std::string_view::npos) << found->Text;
    }
}

}  // namespace
}  // namespace tavrik
