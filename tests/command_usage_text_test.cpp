#include "command/usage_text.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

constexpr std::string_view kOutputNames[] = {"-o", "--output"};
constexpr std::string_view kQuietNames[] = {"--quiet"};
constexpr std::string_view kSpeedNames[] = {"--fast", "--slow"};
constexpr std::string_view kColourNames[] = {"--colour"};
constexpr std::string_view kColours[] = {"red", "green", "blue", "yellow", "orange", "purple", "black"};
constexpr std::string_view kWithNames[] = {"--with"};
constexpr std::string_view kCoatNames[] = {"--coats"};
constexpr std::string_view kHelpNames[] = {"--help", "-h"};
constexpr std::string_view kVersionNames[] = {"--version"};

constexpr OptionDeclaration kOutput{
    .Names = kOutputNames, .Kind = OptionKind::Name, .Placeholder = "FILE", .Once = "output file"};
constexpr OptionDeclaration kWall{.Names = kOutputNames,
                                  .Kind = OptionKind::Name,
                                  .Placeholder = "WALL.png",
                                  .Once = "output file",
                                  .Required = "the wall"};
constexpr OptionDeclaration kQuiet{.Names = kQuietNames};
constexpr OptionDeclaration kSpeed{.Names = kSpeedNames, .Kind = OptionKind::OneOfFlags};
constexpr OptionDeclaration kColour{
    .Names = kColourNames, .Kind = OptionKind::Choice, .Choices = kColours, .Once = "colour"};
constexpr OptionDeclaration kWith{.Names = kWithNames, .Kind = OptionKind::Name, .Placeholder = "TOOL"};
constexpr OptionDeclaration kCoats{
    .Names = kCoatNames, .Kind = OptionKind::Number, .Placeholder = "N", .Max = 9, .Once = "number"};
constexpr OptionDeclaration kHelp{.Names = kHelpNames};
constexpr OptionDeclaration kVersion{.Names = kVersionNames};

constexpr const OptionDeclaration* kPaintOptions[] = {&kOutput, &kQuiet, &kWith};
constexpr const OptionDeclaration* kMixOptions[] = {&kWall, &kSpeed, &kColour, &kCoats, &kColour};
constexpr const OptionDeclaration* kProgramOptions[] = {&kHelp, &kVersion};
constexpr CommandDeclaration kCommands[] = {
    {.Name = "paint", .Operands = "WALL...", .Options = kPaintOptions, .Help = "paints each wall,\nthen rests.\n"},
    {.Name = "look", .Help = "looks.\n"},
    {.Name = "mix", .Operands = "PAINT", .OperandsFirst = true, .Options = kMixOptions, .Help = "mixes a paint.\n"},
};
constexpr ProgramDeclaration kProgram{
    .Name = "painter", .Commands = kCommands, .Options = kProgramOptions, .Epilogue = "Paint dries.\n"};

TEST(UsageText, ShowsEachFormThenEachCommandsParagraphThenTheEpilogue) {
    // The second colour goes on under the command: the line would be longer than 120.
    EXPECT_EQ(UsageText(kProgram),
              "Usage: painter paint [-o FILE] [--quiet] [--with TOOL]... WALL...\n"
              "       painter look\n"
              "       painter mix PAINT -o WALL.png [--fast | --slow] "
              "[--colour red|green|blue|yellow|orange|purple|black] [--coats N]\n"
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

}  // namespace
}  // namespace tavrik
