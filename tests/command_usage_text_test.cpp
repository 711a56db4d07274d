/*
 * Checks the help and error texts that are generated from command declarations. A small made-up
 * program, painter, exercises each layout rule with exact expected text, and then the real
 * tavrik-cli interface is checked for content and width. CommandForm supplies the usage form that
 * CommandUsage opens with, UsageText joins the forms and paragraphs of the whole program, and
 * ReportUsageError prints a problem with a pointer to the help. The declarations are constants
 * shared by the tests and are never changed.
 */
#include "command/usage_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command/arguments.h"
#include "command/tavrik_cli_interface.h"
#include "command/usage_error.h"

namespace tavrik {
namespace {

// The usage form shows only the first name, -o, while the list under Options shows both.
constexpr std::string_view kOutputNames[] = {"-o", "--output"};
constexpr std::string_view kQuietNames[] = {"--quiet"};
constexpr std::string_view kSpeedNames[] = {"--fast", "--slow"};
constexpr std::string_view kColourNames[] = {"--colour"};
// There are enough colours to make this option 52 characters wide in a form, which forces the line
// to be broken.
constexpr std::string_view kColours[] = {"red", "green", "blue", "yellow", "orange", "purple", "black"};
constexpr std::string_view kWithNames[] = {"--with"};
constexpr std::string_view kCoatNames[] = {"--coats"};
constexpr std::string_view kHelpNames[] = {"--help", "-h"};
constexpr std::string_view kVersionNames[] = {"--version"};

constexpr OptionDeclaration kOutput{
    .Names = kOutputNames, .Kind = OptionKind::Name, .Placeholder = "FILE", .Once = "output file"};
// Required takes away the square brackets that mark an option as optional, so the form shows -o
// WALL.png bare.
constexpr OptionDeclaration kWall{.Names = kOutputNames,
                                  .Kind = OptionKind::Name,
                                  .Placeholder = "WALL.png",
                                  .Once = "output file",
                                  .Required = "the wall"};
constexpr OptionDeclaration kQuiet{.Names = kQuietNames};
// The names of this kind are alternatives rather than synonyms, hence [--fast | --slow] in the
// form.
constexpr OptionDeclaration kSpeed{.Names = kSpeedNames, .Kind = OptionKind::OneOfFlags};
constexpr OptionDeclaration kColour{
    .Names = kColourNames, .Kind = OptionKind::Choice, .Choices = kColours, .Once = "colour"};
// With no Once text the option may be repeated, and the form adds "..." after its bracket.
constexpr OptionDeclaration kWith{.Names = kWithNames, .Kind = OptionKind::Name, .Placeholder = "TOOL"};
constexpr OptionDeclaration kCoats{
    .Names = kCoatNames, .Kind = OptionKind::Number, .Placeholder = "N", .Max = 9, .Once = "number"};
constexpr OptionDeclaration kHelp{.Names = kHelpNames};
constexpr OptionDeclaration kVersion{.Names = kVersionNames};

constexpr const OptionDeclaration* kPaintOptions[] = {&kOutput, &kQuiet, &kWith};
// kColour is listed twice to make the form of mix break a second time.
constexpr const OptionDeclaration* kMixOptions[] = {&kWall, &kSpeed, &kColour, &kCoats, &kColour};
constexpr const OptionDeclaration* kProgramOptions[] = {&kHelp, &kVersion};
// The three commands cover different shapes: operands after the options, no operands or options at
// all, and operands first with a required option. FailsOn extends the line for exit status 1.
constexpr CommandDeclaration kCommands[] = {
    {.Name = "paint", .Operands = "WALL...", .Options = kPaintOptions, .Help = "paints each wall,\nthen rests.\n"},
    {.Name = "look", .Help = "looks.\n"},
    {.Name = "mix",
     .Operands = "PAINT",
     .OperandsFirst = true,
     .Options = kMixOptions,
     .FailsOn = "a lump",
     .Help = "mixes a paint.\n"},
};
// kHelp is named twice: among the program's options for the overall form, and as Help so that each
// command's own option list can include it.
constexpr ProgramDeclaration kProgram{
    .Name = "painter", .Commands = kCommands, .Options = kProgramOptions, .Help = &kHelp, .Epilogue = "Paint dries.\n"};

// A form continues at column 15, the width of "Usage: painter ". For mix the first line is 54
// characters and the colours would make it 107, so they move down. There they reach 67, and
// --coats fits at 79. Paragraphs are indented by 7, the longest command name plus two spaces.
TEST(UsageText, ShowsEachFormThenEachCommandsParagraphThenTheEpilogue) {
    // A word that would make a line longer than 80 goes on under the command.
    EXPECT_EQ(UsageText(kProgram),
              "Usage: painter paint [-o FILE] [--quiet] [--with TOOL]... WALL...\n"
              "       painter look\n"
              "       painter mix PAINT -o WALL.png [--fast | --slow]\n"
              "               [--colour red|green|blue|yellow|orange|purple|black] [--coats N]\n"
              "               [--colour red|green|blue|yellow|orange|purple|black]\n"
              "       painter --help | --version\n"
              "\n"
              "paint  paints each wall,\n"
              "       then rests.\n"
              "look   looks.\n"
              "mix    mixes a paint.\n"
              "\n"
              "Paint dries.\n");
}

// The help of one command lists every name of its options and adds the program's help option, but
// neither --version nor the epilogue.
TEST(CommandUsage, ShowsTheFormParagraphEveryNameOfEachOptionAndTheExitStatus) {
    EXPECT_EQ(CommandUsage(kProgram, kCommands[0]),
              "Usage: painter paint [-o FILE] [--quiet] [--with TOOL]... WALL...\n"
              "\n"
              "paint  paints each wall,\n"
              "       then rests.\n"
              "\n"
              "Options:\n"
              "  -o, --output FILE\n"
              "  --quiet\n"
              "  --with TOOL\n"
              "  --help, -h\n"
              "\n"
              "Exit status:\n"
              "  0  the job is done\n"
              "  1  refused or failed\n"
              "  2  a wrong command line\n");
    // A long form goes on under the command, and what else fails is told.
    const std::string mix = CommandUsage(kProgram, kCommands[2]);
    // Only the parts that differ from paint are checked: the broken form, the pair of flags and
    // the extra reason for status 1.
    EXPECT_TRUE(mix.starts_with(CommandForm(kProgram, kCommands[2]))) << mix;
    EXPECT_NE(mix.find("\n               [--colour red|"), std::string::npos) << mix;
    EXPECT_NE(mix.find("  --fast, --slow\n"), std::string::npos) << mix;
    EXPECT_NE(mix.find("  1  refused or failed, or a lump\n"), std::string::npos) << mix;
}

TEST(ReportUsageError, GivesTheProblemThenTheCommandsFormAndWhereToReadMore) {
    struct Row {
        std::string_view command;
        std::string said;
    };
    // The form is shown only for a command that exists. An empty or misspelt name gets just the
    // pointer to the program's own help, since there is no form to show.
    const Row rows[] = {
        {"look", "painter: no wall\nUsage: painter look\nTry 'painter look --help'\n"},
        {"paint",
         "painter: no wall\nUsage: painter paint [-o FILE] [--quiet] [--with TOOL]... WALL...\n"
         "Try 'painter paint --help'\n"},
        {"", "painter: no wall\nTry 'painter --help'\n"},
        {"lok", "painter: no wall\nTry 'painter --help'\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        std::ostringstream err;
        // The returned status is what the caller can exit with, so reporting and choosing the
        // status cannot drift apart.
        EXPECT_EQ(ReportUsageError(kProgram, row.command, UsageError("no wall"), err), ExitStatus::Usage);
        EXPECT_EQ(err.str(), row.said);
    }
}

// Each of tavrik-cli's commands, as COMMAND --help shows it.
TEST(CommandUsage, OfTavrikCliHoldsEachCommandsFormOptionsAndExitCodes) {
    // This runs against the real declarations, so renaming an option or changing what a command
    // fails on has to be repeated in the rows below.
    const ProgramDeclaration& cli = TavrikCliInterface();
    struct Row {
        std::string_view command;
        std::vector<std::string> holds;
    };
    // Each row holds only chosen fragments. The line breaks in them matter: "refused or failed"
    // followed directly by a line break proves that the command has no further reason to fail.
    const Row rows[] = {
        {"image", {"  -o, --output FILE\n", "  --format hex|bin|c\n", "  --as-is\n", "  1  refused or failed\n"}},
        {"text", {"  -o, --output FILE\n", "  --strict\n", "  --transliterate\n", "  1  refused or failed\n"}},
        {"check", {"Options:\n  --help, -h\n\n", "  1  refused or failed, or a fault found\n"}},
        {"preview",
         {"  -o, --output PICTURE.png\n", "  --scale N\n", "  --from SOURCE\n",
          "  1  refused or failed, or a fault or a mismatch found\n"}},
        {"prepare",
         {"  -o, --output BITMAP.bmp\n", "  --fit, --fill, --stretch\n",
          "  --dither floyd-steinberg|atkinson|ordered\n", "  1  refused or failed\n"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const CommandDeclaration* command = FindCommand(cli, row.command);
        // An assertion that ends the test is needed here, because the pointer is dereferenced
        // right after it.
        ASSERT_NE(command, nullptr);
        const std::string usage = CommandUsage(cli, *command);
        EXPECT_TRUE(usage.starts_with(CommandForm(cli, *command))) << usage;
        // Exactly two spaces follow the name, as a single command's paragraph has no longer name
        // to align with. The first 20 characters of the help must lie on one line, because a
        // continuation line is indented and would no longer match.
        EXPECT_NE(usage.find(std::string(row.command) + "  " + std::string(command->Help.substr(0, 20))),
                  std::string::npos)
            << usage;
        for (const std::string& held : row.holds) EXPECT_NE(usage.find(held), std::string::npos) << held;
        // These lines belong to the help of every command, whatever its row holds.
        for (const char* code : {"  0  the job is done\n", "  2  a wrong command line\n", "  --help, -h\n"})
            EXPECT_NE(usage.find(code), std::string::npos) << code;
    }
}

// Help is read in a terminal too: the whole usage and each command's fit 80 columns.
TEST(UsageText, OfTavrikCliFits80Columns) {
    const ProgramDeclaration& cli = TavrikCliInterface();
    // The overall text comes first, followed by one text for each declared command, so a newly
    // declared command is measured without touching this test.
    std::vector<std::string> texts{UsageText(cli)};
    for (const CommandDeclaration& command : cli.Commands) texts.push_back(CommandUsage(cli, command));
    for (const std::string& text : texts) {
        std::istringstream lines(text);
        // size() counts bytes, so a character outside ASCII would count as more than one column.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80U) << line;
    }
}

}  // namespace
}  // namespace tavrik
