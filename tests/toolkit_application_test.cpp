/*
 * Checks how the application names itself and how an error raised in a handler becomes the caption
 * and text of a message box. Dispatch runs the handler and hands back the box, or nothing when no
 * error was raised.
 */
#include "toolkit/application.h"

#include <gtest/gtest.h>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

// The folder goes first, with either kind of slash, so the dot in "./" does not count as the first
// one. The first letter keeps its case.
TEST(ApplicationTitle, IsTheExecutableNameUpToItsFirstDotWithTheRestLowerCase) {
    EXPECT_EQ(ApplicationTitle("C:\\TOOLS\\TOOL.EXE"), "Tool");
    EXPECT_EQ(ApplicationTitle("/usr/bin/TAVRIK.tar.gz"), "Tavrik");
    EXPECT_EQ(ApplicationTitle("./tavrik-cli"), "tavrik-cli");
    EXPECT_EQ(ApplicationTitle("Tavrik"), "Tavrik");
}

// The last character is compared with the period by its code: / is one above and gets a period, -
// is one below and does not, nor do quotes, brackets and spaces.
TEST(ErrorBoxText, AddsAPeriodOnlyAfterACharacterAbovePeriod) {
    struct Row {
        const char* message;
        const char* text;
    };
    const Row rows[] = {
        {"Stream read error", "Stream read error."},
        {"I/O error 5", "I/O error 5."},
        {"Ends with a period.", "Ends with a period."},
        {"Cannot open file \"x\". (closed)", "Cannot open file \"x\". (closed)"},
        {"quoted \"x\"", "quoted \"x\""},
        {"space ", "space "},
        {"dash-", "dash-"},
        {"slash/", "slash/."},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(ErrorBoxText(row.message), row.text);
    }
}

TEST(TApplication, ReportsARaisedErrorWithTheTitleAndKeepsWhatTheHandlerDid) {
    const TApplication app("/opt/TOOL.EXE");
    int steps = 0;
    EXPECT_FALSE(app.Dispatch([&] { ++steps; }));
    const auto box = app.Dispatch([&] {
        ++steps;
        throw EReadError();
    });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Caption, "Tool");
    EXPECT_EQ(box->Text, "Stream read error.");
    // The second handler raised its count before it threw, and that change stays.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(app.Dispatch([] { throw std::bad_alloc(); })->Text, "Out of memory.");
    // A NUL read from a file stays in the message, and so does what follows it.
    EXPECT_EQ(app.Dispatch([] { throw EConvertError::NotAnInteger(std::string(1, '\0')); })->Text,
              std::string("'") + '\0' + "' is not a valid integer value.");
}

}  // namespace
}  // namespace tavrik
