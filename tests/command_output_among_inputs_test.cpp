/*
 * Checks that an output is refused when it is the same file as one of the inputs, however either
 * is named, and accepted otherwise. Real files, links and a directory are made in a temporary
 * directory, so that what counts is the file a name leads to and not its spelling or its contents.
 */
#include "command/output_among_inputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

TEST(RefuseOutputAmongInputs, RefusesAnInputUnderAnyNameAndNothingElse) {
    test::TempDir dir;
    // The rows use bare names such as a.bmp, which are found only from inside the temporary
    // directory.
    test::ScopedChdir here(dir.Path());
    dir.Write("a.bmp", "a");
    dir.Write("b.bmp", "b");
    dir.Write("same.bmp", "a");  // the same bytes are another file
    ASSERT_EQ(::symlink("a.bmp", dir.File("link.bmp").c_str()), 0);
    ASSERT_EQ(::link(dir.File("a.bmp").c_str(), dir.File("hard.bmp").c_str()), 0);
    // sub has to exist, or the path sub/../a.bmp would lead nowhere.
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
    struct Row {
        const char* what;
        std::string output;
        std::string refused;  // the input it is, or empty
    };
    const Row rows[] = {
        {"the input's own name", "a.bmp", "a.bmp"},
        {"another way to the same name", "sub/../a.bmp", "a.bmp"},
        {"its full path", dir.File("a.bmp"), "a.bmp"},
        {"a symbolic link to it", "link.bmp", "a.bmp"},
        {"a hard link of it", "hard.bmp", "a.bmp"},
        {"the second input", "b.bmp", "b.bmp"},
        {"a file of the same bytes", "same.bmp", ""},
        {"an output that does not exist yet", "new.hex", ""},
        {"standard output, with no file of that name", "-", ""},
    };
    // The missing input stands before b.bmp, so the row for the second input also shows that a
    // file that cannot be found does not end the search.
    const std::vector<std::string> inputs{"a.bmp", "missing.bmp", "b.bmp"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.refused.empty()) {
            EXPECT_NO_THROW(RefuseOutputAmongInputs(row.output, inputs));
            continue;
        }
        try {
            RefuseOutputAmongInputs(row.output, inputs);
            ADD_FAILURE() << "not refused";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "The output \"" + row.output + "\" is the input \"" + row.refused +
                                           "\" and would be lost: nothing was written; choose another output name");
        }
    }
    EXPECT_EQ(dir.Read("a.bmp"), "a");
}

TEST(RefuseOutputAmongInputs, AnInputThroughALinkIsTheFileItNames) {
    test::TempDir dir;
    dir.Write("a.bmp", "a");
    ASSERT_EQ(::symlink(dir.File("a.bmp").c_str(), dir.File("link.bmp").c_str()), 0);
    // The reverse of the rows above: here the input is the link and the output is the real file.
    EXPECT_THROW(RefuseOutputAmongInputs(dir.File("a.bmp"), {dir.File("link.bmp")}), Exception);
    // A dangling link leads to no input.
    ASSERT_EQ(::symlink(dir.File("gone.bmp").c_str(), dir.File("dangling.bmp").c_str()), 0);
    EXPECT_NO_THROW(RefuseOutputAmongInputs(dir.File("a.bmp"), {dir.File("dangling.bmp")}));
}

}  // namespace
}  // namespace tavrik
