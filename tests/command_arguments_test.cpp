/*
 * Checks how an argument list is read against declared options, first for a small painter program
 * declared at compile time and then for tavrik-cli's own declaration. Rows of arguments go through
 * Parsed, which flattens what was read into one string, or through Problem, which turns a
 * UsageError into its message, so that a row comes down to comparing two strings. A missing
 * required option is a separate matter: parsing lets it pass, and CheckRequired has to be called
 * afterwards to report it. Help and spelling hints are tested on the raw words, without a finished
 * parse.
 */
#include "command/arguments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "command/tavrik_cli_interface.h"
#include "command/usage_error.h"

namespace tavrik {
namespace {

// The first name is the one an option is asked for by, so the order matters: a value given as
// --output=a is found under -o, while asking for --output throws.
constexpr std::string_view kOutputNames[] = {"-o", "--output"};
constexpr std::string_view kQuietNames[] = {"--quiet", "-q"};
// These names are alternatives, not synonyms. The name that was given becomes the value, so --slow
// is kept as the value --slow under the first name, --fast.
constexpr std::string_view kSpeedNames[] = {"--fast", "--slow"};
constexpr std::string_view kColourNames[] = {"--colour"};
constexpr std::string_view kColours[] = {"red", "green", "blue"};
constexpr std::string_view kCoatNames[] = {"--coats"};
constexpr std::string_view kBrushNames[] = {"--brush"};
constexpr std::string_view kWithNames[] = {"--with"};

// The texts end up in the messages the rows expect: Wants in "-o needs a file name", Once in "the
// output file is given twice", Placeholder and Required in "paint needs -o FILE, the wall to
// write". Changing one here changes those rows.
constexpr OptionDeclaration kOutput{.Names = kOutputNames,
                                    .Kind = OptionKind::Name,
                                    .Placeholder = "FILE",
                                    .Wants = "a file name",
                                    .Once = "output file",
                                    .Required = "the wall to write"};
// Without a Kind the option is a plain flag. It may be repeated, and each time it is given adds
// one empty value.
constexpr OptionDeclaration kQuiet{.Names = kQuietNames};
constexpr OptionDeclaration kSpeed{.Names = kSpeedNames, .Kind = OptionKind::OneOfFlags};
// No Wants is needed here, as the message lists the Choices instead: "--colour takes red, green or
// blue".
constexpr OptionDeclaration kColour{
    .Names = kColourNames, .Kind = OptionKind::Choice, .Choices = kColours, .Once = "colour"};
// Both ends belong to the range: 9 is taken, 0 and 10 are refused, and the message ends in "1 to
// 9".
constexpr OptionDeclaration kCoats{.Names = kCoatNames,
                                   .Kind = OptionKind::Number,
                                   .Placeholder = "N",
                                   .Wants = "a number of coats",
                                   .Min = 1,
                                   .Max = 9,
                                   .Once = "number of coats"};
// With no Max the message names no range, and the length of the number is the limit: 999999 is
// taken, 1000000 is refused.
constexpr OptionDeclaration kBrush{.Names = kBrushNames,
                                   .Kind = OptionKind::Number,
                                   .Placeholder = "N",
                                   .Wants = "a brush's number, counted from 0",
                                   .Once = "brush"};
// Having no Once, this option may be repeated, and its values are gathered in the order given.
constexpr OptionDeclaration kWith{.Names = kWithNames, .Kind = OptionKind::Name, .Wants = "a tool"};
// Parsed walks the options in this order, so the expected strings follow it and not the command
// line: --brush given before --coats would still be printed after it.
constexpr const OptionDeclaration* kPaintOptions[] = {&kOutput, &kQuiet, &kSpeed, &kColour, &kCoats, &kBrush, &kWith};
constexpr const OptionDeclaration* kWashOptions[] = {&kQuiet};
constexpr CommandDeclaration kPaint{.Name = "paint", .Options = kPaintOptions};
constexpr CommandDeclaration kWash{.Name = "wash", .Options = kWashOptions};
constexpr std::string_view kHelpNames[] = {"--help", "-h"};
constexpr OptionDeclaration kHelp{.Names = kHelpNames};
constexpr const OptionDeclaration* kProgramOptions[] = {&kHelp};
constexpr CommandDeclaration kCommands[] = {kPaint, kWash};
constexpr ProgramDeclaration kPainter{
    .Name = "painter", .Commands = kCommands, .Options = kProgramOptions, .Help = &kHelp};

// Each option given, with its values, then the files after a bar.
std::string Parsed(const CommandDeclaration& command, const std::vector<std::string>& args) {
    // CheckRequired is not called here, which is why rows without -o can be read at all, down to
    // the empty command line.
    const ParsedArguments parsed(command, args);
    std::string out;
    for (const OptionDeclaration* option : command.Options) {
        const std::string_view name = option->Names.front();
        // An option that was not given leaves no trace, which sets it apart from a flag that was
        // given: that one shows as --quiet[;].
        if (!parsed.Has(name)) continue;
        out += std::string(name) + "[";
        // The semicolon after each value makes empty values countable: -q --quiet gives two of
        // them and prints as --quiet[;;].
        for (const std::string& value : parsed.Values(name)) out += value + ";";
        out += "] ";
    }
    out += "|";
    for (const std::string& file : parsed.Files()) out += " " + file;
    return out;
}

// Gives the message of the UsageError, or "(taken)" if the arguments are accepted. An exception of
// another type is not caught here and fails the test that called.
std::string Problem(const CommandDeclaration& command, const std::vector<std::string>& args) {
    try {
        Parsed(command, args);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "(taken)";
}

// Shared by two tests, which use the last field differently: it is the output of Parsed in the
// first and the message from Problem in the second.
struct Row {
    const char* what;
    std::vector<std::string> args;
    std::string parsed;
};

TEST(ParsedArguments, TakesOptionsAndFilesAsDeclared) {
    const Row rows[] = {
        {"nothing", {}, "|"},
        {"files and options in any order", {"a", "-o", "x", "b", "--colour", "red"}, "-o[x;] --colour[red;] | a b"},
        {"a long option's value after =, the first = only",
         {"--output=x=y", "--colour=blue"},
         "-o[x=y;] --colour[blue;] |"},
        {"a value that looks like an option", {"-o", "--colour"}, "-o[--colour;] |"},
        {"a value that is --", {"-o", "--"}, "-o[--;] |"},
        {"-- ends the options, and is a file after that", {"--", "-o", "--", "x"}, "| -o -- x"},
        {"- alone is a file", {"-", "--quiet"}, "--quiet[;] | -"},
        {"a flag by any of its names, any number of times", {"-q", "--quiet"}, "--quiet[;;] |"},
        {"one of the flags, by its name", {"--slow"}, "--fast[--slow;] |"},
        {"an option any number of times", {"--with", "a", "--with=b"}, "--with[a;b;] |"},
        {"numbers at the ends of the range", {"--coats", "9", "--brush", "0"}, "--coats[9;] --brush[0;] |"},
        {"six digits at most, without a maximum", {"--brush=999999"}, "--brush[999999;] |"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Parsed(kPaint, row.args), row.parsed);
    }
}

TEST(ParsedArguments, NamesTheFirstThingWrongAsTheUsageSaysIt) {
    const Row rows[] = {
        {"an unknown option, and the one it is close to",
         {"a", "--colr", "red"},
         "unknown option \"--colr\"; did you mean --colour?"},
        {"one that looks like a number", {"-5"}, "unknown option \"-5\""},
        {"a short option with =", {"-o=x"}, "unknown option \"-o=x\""},
        {"a flag with a value", {"--quiet=yes"}, "unknown option \"--quiet=yes\""},
        {"an option of another command", {"--colour", "red"}, "(wash)"},
        {"no value at the end", {"-o"}, "-o needs a file name"},
        {"an empty value, named as it was given", {"--output="}, "--output needs a file name"},
        {"an empty value as the next argument", {"--with", ""}, "--with needs a tool"},
        {"given twice, under either name", {"-o", "a", "--output", "b"}, "the output file is given twice"},
        {"a wrong value before a second one", {"-o", "a", "-o", ""}, "-o needs a file name"},
        {"a value not among the choices", {"--colour", "pink"}, "--colour takes red, green or blue"},
        {"a choice in another case", {"--colour=RED"}, "--colour takes red, green or blue"},
        {"a choice missing", {"--colour"}, "--colour takes red, green or blue"},
        {"a choice given twice", {"--colour", "red", "--colour", "red"}, "the colour is given twice"},
        {"a number below the range", {"--coats", "0"}, "--coats takes a number of coats, 1 to 9"},
        {"above it", {"--coats=10"}, "--coats takes a number of coats, 1 to 9"},
        {"a negative number", {"--brush", "-1"}, "--brush takes a brush's number, counted from 0"},
        {"not a number", {"--brush", "2x"}, "--brush takes a brush's number, counted from 0"},
        {"seven digits", {"--brush", "1000000"}, "--brush takes a brush's number, counted from 0"},
        {"a number given twice", {"--coats", "1", "--coats", "2"}, "the number of coats is given twice"},
        {"two of the flags", {"--fast", "--slow"}, "give one of --fast and --slow"},
        {"the same flag twice", {"--slow", "--slow"}, "give one of --fast and --slow"},
        {"after --, nothing is an option", {"--", "--colr"}, "(taken)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // "(wash)" is a mark and not a message. The same arguments are tried on both commands, to
        // show that an option is looked up among those of its own command: wash does not know
        // --colour, paint takes it.
        if (row.parsed == "(wash)") {
            EXPECT_EQ(Problem(kWash, row.args), "unknown option \"--colour\"");
            EXPECT_EQ(Problem(kPaint, row.args), "(taken)");
            continue;
        }
        EXPECT_EQ(Problem(kPaint, row.args), row.parsed);
    }
}

TEST(ParsedArguments, ARequiredOptionIsAskedForWhenTheCommandSaysSo) {
    const std::vector<std::string> none{"wall"};
    // This stands outside the try, so a constructor that complained of the missing -o would fail
    // the test. The complaint has to come from CheckRequired.
    const ParsedArguments parsed(kPaint, none);
    try {
        parsed.CheckRequired();
        ADD_FAILURE() << "not refused";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), "paint needs -o FILE, the wall to write");
    }
    // The second name satisfies the requirement as well as the first, although the message above
    // speaks of -o.
    const std::vector<std::string> given{"wall", "--output", "x"};
    EXPECT_NO_THROW(ParsedArguments(kPaint, given).CheckRequired());
}

TEST(ParsedArguments, GivesValuesAndDefaultsAndKnowsNoUndeclaredName) {
    const std::vector<std::string> args{"--coats", "3", "--output=a"};
    const ParsedArguments parsed(kPaint, args);
    // The second argument is the default, used when the option was not given: --coats 3 wins over
    // 1, while --brush, absent here, comes out as 7.
    EXPECT_EQ(parsed.Number("--coats", 1), 3);
    EXPECT_EQ(parsed.Number("--brush", 7), 7);
    EXPECT_EQ(parsed.Value("-o"), "a");
    EXPECT_EQ(parsed.Value("--colour", "red"), "red");
    // Asking for the values of a declared option that was not given is no error, and the list is
    // empty.
    EXPECT_TRUE(parsed.Values("--with").empty());
    // An option is asked for by its first name, and only of its command.
    EXPECT_THROW(parsed.Has("--output"), std::logic_error);
    // No option has this name, so the mistake lies in the calling code and not on the command
    // line. It is answered with std::logic_error rather than a quiet false.
    EXPECT_THROW(parsed.Has("--colur"), std::logic_error);
}

// tavrik-cli's own words for a wrong command line, which scripts and the
// manual rely on.
constexpr const char* kAddressWanted = "--address takes an address, decimal or hexadecimal after 0x (4096 or 0x1000)";

TEST(TavrikCliInterface, SaysWhatIsWrongWithEachCommandsOptions) {
    const ProgramDeclaration& cli = TavrikCliInterface();
    struct CliRow {
        const char* command;
        std::vector<std::string> args;
        std::string problem;
    };
    // Among the address rows, 0x100000000 and 4294967296 are the same number, one more than 32
    // bits can hold. 12ab is refused because hexadecimal digits need 0x in front, and 0x alone
    // because no digit follows. The "(taken)" rows show what may be repeated, such as --from and
    // --invert, and that 0X and mixed case are accepted.
    const CliRow rows[] = {
        {"image", {"--format", "s19"}, "--format takes hex, bin or c"},
        {"text", {"--format=hex", "--format=bin"}, "the format is given twice"},
        {"image", {"--depfile="}, "--depfile needs a file name"},
        {"text", {"--depfile", "a", "--depfile", "b"}, "the depfile is given twice"},
        {"image", {"--output", "a", "-o", "b"}, "the output file is given twice"},
        {"image", {"--strict"}, "unknown option \"--strict\""},
        {"text", {"--as-is"}, "unknown option \"--as-is\""},
        {"check", {"-o", "x"}, "unknown option \"-o\""},
        {"preview", {"--scale", "33"}, "--scale takes a number of pixels a dot, 1 to 32"},
        {"preview", {"--scale=0"}, "--scale takes a number of pixels a dot, 1 to 32"},
        {"preview", {"--scale", "2", "--scale", "3"}, "the scale is given twice"},
        {"preview", {"--batch", "0"}, "--batch takes a batch number, counted from 1"},
        {"preview", {"--batch", "1", "--batch", "2"}, "the batch is given twice"},
        {"preview", {"--from="}, "--from needs a bitmap"},
        {"preview", {"--from", "a.bmp", "--from", "b.bmp", "x.hex"}, "(taken)"},
        {"prepare", {"--fit", "--stretch"}, "give one of --fit, --fill and --stretch"},
        {"prepare", {"--fit=1"}, "unknown option \"--fit=1\""},
        {"prepare", {"--threshold", "101"}, "--threshold takes a percentage of white, 0 to 100"},
        {"prepare", {"--threshold", "0", "--threshold", "1"}, "the threshold is given twice"},
        {"prepare", {"--dither", "random"}, "--dither takes floyd-steinberg, atkinson or ordered"},
        {"prepare", {"--dither=ordered", "--dither=atkinson"}, "the dither is given twice"},
        {"prepare", {"--invert", "--invert", "a.png", "-o", "b.bmp"}, "(taken)"},
        {"image", {"--address", "0x"}, kAddressWanted},
        {"text", {"--address=12ab"}, kAddressWanted},
        {"image", {"--address", "-1"}, kAddressWanted},
        {"image", {"--address", "0x100000000"}, kAddressWanted},
        {"image", {"--address", "4294967296"}, kAddressWanted},
        {"image", {"--address", "0x1", "--address", "0x2"}, "the address is given twice"},
        {"text", {"--address", "0XfFfF", "t.txt"}, "(taken)"},
    };
    for (const CliRow& row : rows) {
        SCOPED_TRACE(std::string(row.command) + " " + row.problem);
        const CommandDeclaration* command = FindCommand(cli, row.command);
        // FindCommand gives a null pointer for a name it does not know. ASSERT_NE leaves the test
        // at once, so the pointer is not followed on the next line.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(Problem(*command, row.args), row.problem);
    }
    EXPECT_EQ(FindCommand(cli, "frobnicate"), nullptr);
    const std::vector<std::string> bare{"a.png"};
    EXPECT_THROW(ParsedArguments(*FindCommand(cli, "prepare"), bare).CheckRequired(), UsageError);
}

TEST(ParsedArguments, ReadsAnAddressInDecimalOrHexadecimal) {
    const CommandDeclaration& image = *FindCommand(TavrikCliInterface(), "image");
    struct AddressRow {
        const char* given;
        std::uint32_t address;
    };
    // Leading zeros do not make a number octal: 000010 is 10, not 8. The last two rows are the
    // largest 32-bit value, written both ways.
    const AddressRow rows[] = {{"0", 0},
                               {"0x0", 0},
                               {"4097", 4097},
                               {"0x1235", 0x1235},
                               {"0XfE08", 0xFE08},
                               {"000010", 10},
                               {"0xFFFFFFFF", 0xFFFFFFFF},
                               {"4294967295", 0xFFFFFFFF}};
    for (const AddressRow& row : rows) {
        SCOPED_TRACE(row.given);
        const std::vector<std::string> args{"--address", row.given, "a.bmp"};
        // The default, 7, is the address of none of the rows, so a value that was ignored cannot
        // pass for one that was read.
        EXPECT_EQ(ParsedArguments(image, args).Address("--address", 7), row.address);
    }
    const std::vector<std::string> none{"a.bmp"};
    EXPECT_EQ(ParsedArguments(image, none).Address("--address", 7), 7u);
}

TEST(AsksForHelp, FindsTheHelpOptionWhereAnOptionMayStand) {
    struct HelpRow {
        const char* what;
        std::vector<std::string> args;
        bool asks;
    };
    // Whether -h asks for help depends on what stands before it, so the command's declarations are
    // needed: after -o it is the file name, but in -o x -h the value is x and -h is an option
    // again. An unknown option does not end the search, while -- does.
    const HelpRow rows[] = {
        {"alone", {"--help"}, true},
        {"by its short name, after files and options", {"a", "--quiet", "-h"}, true},
        {"after a wrong option, which is not told of then", {"--colr", "--help"}, true},
        {"after an option's value given as its own argument", {"-o", "x", "-h"}, true},
        {"as an option's value", {"-o", "-h"}, false},
        {"as a value after =", {"--output=--help"}, false},
        {"after --, a file", {"--", "--help"}, false},
        {"with a value, no help option", {"--help=yes"}, false},
        {"not given", {"a", "-o", "x"}, false},
    };
    for (const HelpRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(AsksForHelp(kPainter, kPaint, row.args), row.asks);
    }
}

TEST(TavrikCliInterface, TellsAnUnknownCommandOfTheOneMeant) {
    const ProgramDeclaration& cli = TavrikCliInterface();
    // The hint brings its own "; " so that it can be put straight after a message, and is empty
    // when no name is near. Options of the program are suggested as well as commands, as --hlep
    // shows.
    EXPECT_EQ(UnknownCommandHint(cli, "imgae"), "; did you mean image?");
    EXPECT_EQ(UnknownCommandHint(cli, "--hlep"), "; did you mean --help?");
    EXPECT_EQ(UnknownCommandHint(cli, "frobnicate"), "");
    EXPECT_EQ(Problem(*FindCommand(cli, "image"), {"--formt", "hex"}),
              "unknown option \"--formt\"; did you mean --format?");
    // The message quotes the argument whole, with its =5, while the hint gives the bare name of
    // the option.
    EXPECT_EQ(Problem(*FindCommand(cli, "prepare"), {"--treshold=5"}),
              "unknown option \"--treshold=5\"; did you mean --threshold?");
}

}  // namespace
}  // namespace tavrik
