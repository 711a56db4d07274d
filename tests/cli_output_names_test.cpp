#include <gtest/gtest.h>

#include <sstream>

#include "cli/convert.h"
#include "support/bitmaps.h"
#include "support/temp_dir.h"

namespace tavrik {
namespace {

// The names the converter writes when -o is not given, as the manual and build
// scripts rely on them: the form's own for a listing, the stem and the form's
// extension otherwise, beside nothing else.
TEST(ConvertNames, EachFormWritesItsDefaultNameAndNothingBeside) {
    struct Row {
        bool text;
        OutputForm form;
        const char* written;
    };
    const Row rows[] = {
        {false, OutputForm::Hex, "temp.hex"},   {false, OutputForm::Binary, "temp.bin"},
        {false, OutputForm::CHeader, "temp.h"}, {true, OutputForm::Hex, "text.hex"},
        {true, OutputForm::Binary, "text.bin"}, {true, OutputForm::CHeader, "text.h"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        const test::TempDir dir;
        const test::ScopedChdir inside(dir.Path());
        const char* input = row.text ? "words.txt" : "picture.bmp";
        dir.Write(input, row.text ? std::string("Ahoj") : test::MonoBitmapFile(test::PatternPixels(3)));
        ConvertRequest request;
        request.Files = {input};
        request.Form = row.form;
        std::ostringstream err;
        const ExitStatus status =
            row.text ? ConvertText("tavrik-cli", request, err) : ConvertImages("tavrik-cli", request, err);
        EXPECT_EQ(status, ExitStatus::Done) << err.str();
        const std::string both = std::string(input) < row.written ? std::string(input) + " " + row.written
                                                                  : std::string(row.written) + " " + input;
        EXPECT_EQ(dir.Listing(), both);
    }
}

}  // namespace
}  // namespace tavrik
