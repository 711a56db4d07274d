/*
 * Checks that the choices of the prepare command and its words on the command line say the same
 * thing in both directions. PrepareOptions turns choices into words, ParsedArguments and ChoicesOf
 * turn words back, and the round trip must return equal choices. The remaining tests hold down
 * which values are refused and with what message, when a halftone method is picked automatically,
 * and that a printed command line can be pasted into a shell. Each test builds its own values, so
 * their order does not matter.
 */
#include "command/prepare_choices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command/arguments.h"
#include "command/tavrik_cli_interface.h"
#include "command/usage_error.h"

namespace tavrik {
namespace {

// Looks up the declaration of prepare, parses the words by it and turns the result into choices.
// Since the words go through the declared interface, a value out of range throws UsageError from
// here.
PrepareChoices Parsed(const std::vector<std::string>& words) {
    return ChoicesOf(ParsedArguments(*FindCommand(TavrikCliInterface(), "prepare"), words));
}

// Writing choices as options and parsing them again must lose nothing. The sets below reach both
// ends of several ranges, so a limit that is off by one in either direction makes the parser
// refuse what PrepareOptions wrote.
TEST(PrepareChoices, TheOptionsOfChoicesGiveThemBack) {
    PrepareChoices every;
    every.Frame = Framing::Fill;
    every.ZoomPercent = 1600;
    every.OffsetX = -2000;
    every.OffsetY = 17;
    every.Rotation = 270;
    every.Mirror = true;
    every.Brightness = -100;
    every.Contrast = 100;
    every.ThinLines = true;
    every.StretchTones = false;
    // Must be false in any set that gives a dither or threshold: the parser clears it as soon as
    // it sees either option, so leaving it true would break the comparison after the round trip.
    every.PickMethod = false;
    every.Halftone = {0, Dither::Ordered, true};
    every.Background = BackgroundTone::Black;
    every.FrameNumber = 46;
    PrepareChoices stretched;
    stretched.Frame = Framing::Stretch;
    stretched.ZoomPercent = 10;
    stretched.Rotation = 90;
    stretched.PickMethod = false;
    stretched.Halftone = {100, Dither::FloydSteinberg, false};
    PrepareChoices turned;
    turned.Rotation = 180;
    turned.OffsetY = -1;
    turned.Contrast = -100;
    turned.PickMethod = false;
    turned.Halftone.Method = Dither::Atkinson;
    // The default threshold, given: no method is picked.
    PrepareChoices thresholded;
    // Everything else is at its default, yet the choices differ from PrepareChoices{}. The options
    // therefore have to spell out --threshold 50, because an empty list would parse back with
    // PickMethod true.
    thresholded.PickMethod = false;
    for (const PrepareChoices& choices : {PrepareChoices{}, every, stretched, turned, thresholded}) {
        const std::vector<std::string> words = PrepareOptions(choices);
        SCOPED_TRACE(::testing::PrintToString(words));
        EXPECT_EQ(Parsed(words), choices);
    }
    // Choices at their defaults need no words, which keeps a suggested command line short.
    EXPECT_EQ(PrepareOptions({}), std::vector<std::string>{});
    // The words come in a fixed order, not in the order the fields were set: the offset precedes
    // the rotation here although Rotation was assigned first.
    EXPECT_EQ(PrepareOptions(turned), (std::vector<std::string>{"--offset-y", "-1", "--rotate", "180", "--contrast",
                                                                "-100", "--dither", "atkinson"}));
    EXPECT_EQ(PrepareOptions(thresholded), (std::vector<std::string>{"--threshold", "50"}));
}

TEST(PrepareChoices, AMethodIsPickedOnlyWhenNeitherADitherNorAThresholdIsGiven) {
    EXPECT_TRUE(Parsed({}).PickMethod);
    EXPECT_TRUE(Parsed({"--invert", "--keep-tones"}).PickMethod);
    EXPECT_FALSE(Parsed({"--threshold", "50"}).PickMethod);
    EXPECT_FALSE(Parsed({"--dither", "ordered"}).PickMethod);
    // Two parses are compared so that the test shows --keep-tones changes the value without
    // depending on which value is the default.
    EXPECT_FALSE(Parsed({}).StretchTones == Parsed({"--keep-tones"}).StretchTones);
    EXPECT_EQ(Parsed({"--background", "white"}).Background, BackgroundTone::White);
    EXPECT_EQ(Parsed({"--background", "black"}).Background, BackgroundTone::Black);
}

TEST(PrepareChoices, ThePickedMethodIsSaidWithTheOptionsThatGiveEitherKind) {
    EXPECT_EQ(PickedMethodWords(Dither::Atkinson),
              "many tones, as a photo has: dithered as --dither atkinson does (--threshold 50 would threshold it)");
    EXPECT_EQ(
        PickedMethodWords(Dither::None),
        "two tones far apart, nearly all its pixels close to one, as a drawing has: thresholded as --threshold 50 does "
        "(--dither atkinson would dither it)");
}

// A value that begins with a dash could be mistaken for an option. Both spellings have to work: as
// a word of its own (--offset-x -5) and joined with an equals sign (--offset-y=-2000).
TEST(PrepareChoices, NegativeNumbersAreTakenWhereAnOptionAllowsThem) {
    const PrepareChoices choices =
        Parsed({"--offset-x", "-5", "--offset-y=-2000", "--brightness", "-100", "--contrast=-1", "--zoom", "10"});
    EXPECT_EQ(
        std::vector<int>({choices.OffsetX, choices.OffsetY, choices.Brightness, choices.Contrast, choices.ZoomPercent}),
        std::vector<int>({-5, -2000, -100, -1, 10}));
}

TEST(PrepareChoices, AValueOutOfRangeIsAUsageError) {
    struct Row {
        std::vector<std::string> Words;
        std::string Message;
    };
    // Most rows lie one step outside a limit, such as 9 and 1601 for a zoom of 10 to 1600. In the
    // row with --mirror, the word after --offset-x is read as its value and refused, not taken as
    // a second option. A lone dash is no number either.
    const std::vector<Row> rows = {
        {{"--zoom", "9"}, "--zoom takes a percentage of the framed size, 10 to 1600"},
        {{"--zoom", "1601"}, "--zoom takes a percentage of the framed size, 10 to 1600"},
        {{"--zoom", "-50"}, "--zoom takes a percentage of the framed size, 10 to 1600"},
        {{"--offset-x", "2001"}, "--offset-x takes a number of dots to the right, -2000 to 2000"},
        {{"--offset-y=-2001"}, "--offset-y takes a number of dots down, -2000 to 2000"},
        {{"--offset-x", "--mirror"}, "--offset-x takes a number of dots to the right, -2000 to 2000"},
        {{"--offset-x", "-"}, "--offset-x takes a number of dots to the right, -2000 to 2000"},
        {{"--brightness", "-101"}, "--brightness takes a brightness, -100 to 100"},
        {{"--contrast", "101"}, "--contrast takes a contrast, -100 to 100"},
        {{"--threshold", "-1"}, "--threshold takes a percentage of white, 0 to 100"},
        {{"--frame", "0"}, "--frame takes a frame or page number, counted from 1, 1 to 100000"},
        {{"--rotate", "45"}, "--rotate takes 90, 180 or 270"},
        {{"--rotate", "-90"}, "--rotate takes 90, 180 or 270"},
        {{"--background", "grey"}, "--background takes white or black"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.Words));
        // A try block is used because the message is compared as well as the type. ADD_FAILURE is
        // reached only if the parser accepts the words.
        try {
            Parsed(row.Words);
            ADD_FAILURE() << "taken";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), row.Message);
        }
    }
}

// The words a POSIX shell makes of a line, each on a line of its own.
std::vector<std::string> ShellWords(const std::string& line) {
    // The command's own name stands for printf, which prints each word back.
    const std::string command = "printf '%s\\0' " + line.substr(line.find(' ') + 1);
    // popen hands the line to the system's shell, so real quoting rules split it. printf reuses
    // its format for each argument and ends each with a NUL, which no argument can contain,
    // whereas a line break can occur in a name.
    FILE* shell = ::popen(command.c_str(), "r");
    // The expected list is never empty, so a shell that cannot be started shows up as a failed
    // comparison.
    if (shell == nullptr) return {};
    std::string out;
    // The character is held in an int so that byte FF stays distinct from EOF.
    for (int c; (c = std::fgetc(shell)) != EOF;) out += static_cast<char>(c);
    ::pclose(shell);
    std::vector<std::string> words;
    // Each word ends at its NUL. For "prepare\0-o\0" the first word spans 0 to 7 and the next
    // starts at 8. An empty argument has end equal to start and is kept as an empty word.
    for (std::size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(out.substr(start, end - start));
    return words;
}

TEST(PrepareChoices, TheCommandLineIsTheShellsWordsOfTheNamesAndChoices) {
    PrepareChoices choices;
    choices.OffsetX = -3;
    choices.PickMethod = false;
    choices.Halftone.Method = Dither::FloydSteinberg;
    // Each name tries something a shell or the program could misread: spaces, both kinds of
    // quotes, expansions, separators, wildcards, a tilde, line breaks, a leading dash. The empty
    // name must survive as a word of its own.
    const std::vector<std::string> names = {
        "logo.png",      "my logo.png",   "it's.png",     "\"quoted\".png",  "-i.png",
        "--.png",        "$HOME`id`.png", "a;b|c&d.png",  "*.png",           "~user.png",
        "tab\there.png", "new\nline.png", "zlty kon.png", "back\\slash.png", "",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string line = PrepareCommandLine(name, name + ".bmp", choices);
        EXPECT_TRUE(line.starts_with("tavrik-cli prepare ")) << line;
        // A leading dash would make the program read the name as an option, so ./ is put before
        // it. The output name starts with the same character and gets the same prefix.
        const std::string taken = name.starts_with('-') ? "./" + name : name;
        EXPECT_EQ(ShellWords(line), (std::vector<std::string>{"prepare", taken, "-o", taken + ".bmp", "--offset-x",
                                                              "-3", "--dither", "floyd-steinberg"}));
    }
    // Quotes appear only where a name needs them, and each of the two names gets its ./ by its own
    // first character.
    EXPECT_EQ(PrepareCommandLine("logo.png", "out.bmp", {}), "tavrik-cli prepare logo.png -o out.bmp");
    EXPECT_EQ(PrepareCommandLine("my logo.png", "-out.bmp", {}), "tavrik-cli prepare 'my logo.png' -o ./-out.bmp");
}

}  // namespace
}  // namespace tavrik
