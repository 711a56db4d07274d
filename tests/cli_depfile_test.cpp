/*
 * Checks the single rule that DepfileText builds from a target and its inputs, as text alone, with
 * no files involved. A name has one of two outcomes: it is written, escaped where needed, or an
 * Exception refuses the whole rule. The two tests take one outcome each, and several characters
 * appear in both, because their place in the name or a backslash before them decides which
 * applies.
 */
#include "cli/depfile.h"

#include <gtest/gtest.h>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

// GNU make and Ninja read back the same names: what each reads as syntax is
// escaped in the one way both undo. The end-to-end test runs both tools on these.
TEST(DepfileText, EscapesWhatMakeAndNinjaWouldReadOtherwise) {
    struct Row {
        const char* what;
        std::string target;
        std::vector<std::string> inputs;
        std::string text;
    };
    // A dollar sign is escaped by doubling it, the other signs by a backslash. Backslashes
    // directly before a blank are doubled and one more escapes the blank: one becomes three and
    // two become five, while the one in o\x.hex stays single. A percent sign is escaped in the
    // target but left as it is in an input.
    const Row rows[] = {
        {"plain names", "temp.hex", {"a.bmp", "b.bmp"}, "temp.hex: a.bmp b.bmp\n"},
        {"spaces", "my out.hex", {"my pic.bmp", " lead.bmp"}, "my\\ out.hex: my\\ pic.bmp \\ lead.bmp\n"},
        {"comment and variable signs", "o#1.hex", {"$HOME.bmp"}, "o\\#1.hex: $$HOME.bmp\n"},
        {"colons", "a:b.hex", {"c:d.bmp"}, "a\\:b.hex: c\\:d.bmp\n"},
        {"a pattern sign, only in the target", "100%.hex", {"50%.bmp"}, "100\\%.hex: 50%.bmp\n"},
        {"backslashes, doubled only before a blank",
         "o\\x.hex",
         {"bs\\ sp.bmp", "a\\\\ b.bmp"},
         "o\\x.hex: bs\\\\\\ sp.bmp a\\\\\\\\\\ b.bmp\n"},
        {"signs that neither reads", "-o.hex", {"x!,+@(){}]~.bmp", "-lead.bmp"}, "-o.hex: x!,+@(){}]~.bmp -lead.bmp\n"},
        {"folders and bytes beyond ASCII",
         "build/temp.hex",
         {"../Ve\u013Ekos\u0165.bmp", "\xFF\xFE.bmp"},
         "build/temp.hex: ../Ve\u013Ekos\u0165.bmp \xFF\xFE.bmp\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DepfileText(row.target, row.inputs), row.text);
    }
}

// A name one of the tools cannot hold is refused, naming what it holds and the
// tool that misreads it.
TEST(DepfileText, RefusesWhatEitherToolCannotHold) {
    // Each row has one name at fault, either the target or the input; the other is an ordinary
    // name that would pass.
    struct Row {
        std::string target;
        std::string input;
        std::string why;
    };
    // Only one reason is reported, even where several apply: the name with ";", "$" and "|" is
    // refused for its ";". Signs that can be escaped elsewhere are refused in certain places: "#"
    // after a backslash, or ":" at the end of a target. A leading "./" does not hide a special
    // target, and parentheses, fine within an input, are refused where they close a target.
    const Row rows[] = {
        {"t.hex", "a\nb.bmp", "holds a line break, which ends a rule"},
        {"t.hex", "a\rb.bmp", "holds a line break, which ends a rule"},
        {"t.hex", "a=b.bmp", "holds \"=\", which GNU make reads as an assignment"},
        {"t.hex", "br[1].bmp", "holds \"[\", which GNU make reads as a wildcard"},
        {"t.hex", "logo.bmp;touch${IFS}PWNED||.bmp", "holds \";\", which ends a name for Ninja"},
        {"t.hex", "star*.bmp", "holds \"*\", which ends a name for Ninja"},
        {"t.hex", "q'uote.bmp", "holds \"'\", which ends a name for Ninja"},
        {"t.hex", "d\"q.bmp", "holds a double quote, which ends a name for Ninja"},
        {"t.hex", "p|q.bmp", "holds \"|\", which ends a name for Ninja"},
        {"t.hex", "a\tb.bmp", "holds \"\t\", which ends a name for Ninja"},
        {"t.hex", "x\x7F.bmp", "holds \"\x7F\", which ends a name for Ninja"},
        {"t.hex", "~/x.bmp", "begins with \"~\", which GNU make reads as a home folder"},
        {"t.hex", "h\\#.bmp", "holds a backslash before \"#\", which GNU make and Ninja read differently"},
        {"t.hex", "d\\$x.bmp", "holds a backslash before \"$\", which GNU make and Ninja read differently"},
        {"t.hex", "a\\:b.bmp", "holds a backslash before \":\", which GNU make and Ninja read differently"},
        {"o\\%.hex", "a.bmp", "holds a backslash before \"%\", which GNU make and Ninja read differently"},
        {"out:", "a.bmp", "ends with \":\", which Ninja reads as the end of a rule's target"},
        {"out\\", "a.bmp", "ends with a backslash, which GNU make and Ninja drop"},
        {".PHONY", "a.bmp", "is a special target of GNU make"},
        {"./.SUFFIXES", "a.bmp", "is a special target of GNU make"},
        {"out(1)", "a.bmp", "ends as GNU make writes a member of an archive, \"LIBRARY(MEMBER)\""},
    };
    for (const Row& row : rows) {
        // The input a.bmp marks a row whose target is at fault. A new row with a bad input must
        // therefore use another input name, or the message would be checked against the wrong one.
        const std::string& name = row.input == "a.bmp" ? row.target : row.input;
        SCOPED_TRACE(name);
        try {
            DepfileText(row.target, {row.input});
            // This records a failure without leaving the loop, so the remaining rows are still
            // tried.
            ADD_FAILURE() << "not refused";
        } catch (const Exception& error) {
            // The whole message is compared, so the faulty name, the reason and the advice to the
            // user must all be right.
            EXPECT_EQ(error.Message(), "The name \"" + name + "\" " + row.why +
                                           ": no dependency file can hold it for GNU make and Ninja; rename the file "
                                           "or leave out --depfile");
        }
    }
}

}  // namespace
}  // namespace tavrik
