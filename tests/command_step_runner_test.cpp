/*
 * Checks how a step's failure becomes one line on the error stream. Run calls the step, turns a
 * thrown Exception into a printed line and returns false, while Fail prints a message directly.
 */
#include "command/step_runner.h"

#include <gtest/gtest.h>
#include <sstream>

#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

TEST(StepRunner, PutsTheFileFirstOnlyWhenTheMessageDoesNotNameIt) {
    const std::string full = ExpandFileName("a.bmp");
    struct Row {
        std::string message;
        std::string printed;
    };
    // The name counts as present in its short or full form, but not as part of a longer word such
    // as a.bmpx. A period closes the line unless it ends in a quote.
    const Row rows[] = {
        {"Bitmap image is not valid", "a.bmp: Bitmap image is not valid."},  // "a" alone is no name
        {"Cannot open file \"" + full + "\". File not found", "Cannot open file \"" + full + "\". File not found."},
        {"Cannot convert \"a.bmp\": a bitmap must have the extension \".bmp\"",
         "Cannot convert \"a.bmp\": a bitmap must have the extension \".bmp\""},  // no period after a quote
        {"a.bmp, line 5: checksum is 00", "a.bmp, line 5: checksum is 00."},
        {"a.bmp holds 2 batches: there is no batch 3", "a.bmp holds 2 batches: there is no batch 3."},
        {"a.bmpx is other", "a.bmp: a.bmpx is other."},
        {"Two\nlines", "a.bmp: Two\\nlines."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        std::ostringstream err;
        EXPECT_FALSE(StepRunner("tavrik-cli", err).Run("a.bmp", [&] { throw Exception(row.message); }));
        EXPECT_EQ(err.str(), row.printed + "\n");
    }
    // One stream serves both calls, so the final comparison also proves that a successful step
    // prints nothing.
    std::ostringstream err;
    EXPECT_TRUE(StepRunner("tavrik-cli", err).Run("a.bmp", [] {}));
    StepRunner("tavrik-cli", err).Fail("", "No file here");
    EXPECT_EQ(err.str(), "No file here.\n");
}

}  // namespace
}  // namespace tavrik
