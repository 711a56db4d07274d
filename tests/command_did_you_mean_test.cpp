/*
 * Checks the hint that names the known word nearest to a mistyped one, as text ready to be put
 * after an error message. Rows of slips are tried against a list of options, then a few against
 * command names. The result is an empty string when nothing is near enough or when the beginning
 * of a word fits several names.
 */
#include "command/did_you_mean.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

constexpr std::string_view kNames[] = {"-o",          "--output", "--format",  "--fit",   "--fill",
                                       "--threshold", "--strict", "--stretch", "--output"};
constexpr std::string_view kCommands[] = {"image", "text", "check", "preview", "prepare"};

TEST(DidYouMean, NamesTheNearestKnownNameOrNone) {
    struct Row {
        const char* what;
        std::string_view given;
        std::string said;
    };
    // --fil is one letter away from both --fit and --fill, so both are named, in the order of
    // kNames.
    const Row rows[] = {
        {"a letter left out", "--formt", "; did you mean --format?"},
        {"two letters swapped", "--fromat", "; did you mean --format?"},
        {"a letter too many", "--threshhold", "; did you mean --threshold?"},
        {"a dash left out", "-format", "; did you mean --format?"},
        {"a name given twice is named once", "--outptu", "; did you mean --output?"},
        {"the nearest of two", "--strictt", "; did you mean --strict?"},
        {"as near to two, both in their order", "--fil", "; did you mean --fit or --fill?"},
        {"the one name begun", "--thr", "; did you mean --threshold?"},
        {"two names begun", "--st", ""},
        {"three edits away", "--formxyz", ""},
        {"as many edits as half the name", "--fxx", ""},
        {"a short option is no slip for another", "-x", ""},
        {"nothing like any", "--colour", ""},
        {"dashes alone", "--", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DidYouMean(row.given, kNames), row.said);
    }
    EXPECT_EQ(DidYouMean("imgae", kCommands), "; did you mean image?");
    EXPECT_EQ(DidYouMean("prevue", kCommands), "; did you mean preview?");
    // Both preview and prepare begin with this, so neither is suggested.
    EXPECT_EQ(DidYouMean("pre", kCommands), "");
}

}  // namespace
}  // namespace tavrik
