#include "cli/depfile.h"

#include <gtest/gtest.h>

#include "support/expect_error.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

// What Make and Ninja read back as the same names: a space or '#' escaped by
// a backslash, '$' doubled; everything else as it is.
TEST(DepfileText, EscapesWhatMakeAndNinjaWouldReadOtherwise) {
    struct Row {
        const char* what;
        std::string target;
        std::vector<std::string> inputs;
        std::string text;
    };
    const Row rows[] = {
        {"plain names", "temp.hex", {"a.bmp", "b.bmp"}, "temp.hex: a.bmp b.bmp\n"},
        {"spaces and tabs", "my out.hex", {"my pic.bmp", "a\tb.bmp"}, "my\\ out.hex: my\\ pic.bmp a\\\tb.bmp\n"},
        {"comment and variable signs", "o#1.hex", {"$HOME.bmp"}, "o\\#1.hex: $$HOME.bmp\n"},
        {"folders and letters of other scripts",
         "build/temp.hex",
         {"../Ve\u013Ekos\u0165.bmp"},
         "build/temp.hex: ../Ve\u013Ekos\u0165.bmp\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DepfileText(row.target, row.inputs), row.text);
    }
    EXPECT_THROW_MSG(DepfileText("t.hex", {"a\nb.bmp"}), Exception,
                     "The name \"a\\nb.bmp\" holds a line break, which a dependency file cannot hold");
}

}  // namespace
}  // namespace tavrik
