/*
 * Checks the step that opens a bitmap and decides whether its listing would show the picture.
 * OpenCheckedBitmap loads the file into a form, reports refusals through a StepRunner and returns
 * whether the file was opened and whether the display will show it inverted. The as-is flag skips
 * the check of the content but not the form's own demands on size. Files are written to a
 * temporary directory that is also the current one, so messages can use the short name.
 */
#include "conversion/bitmap_opening.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "preview/bitmap_fit.h"
#include "support/bitmaps.h"
#include "support/temp_dir.h"
#include "toolkit/bmp.h"

namespace tavrik {
namespace {

using namespace std::string_literals;

// The misread refusal as image gives it, for `file` and what its listing misreads.
std::string Misread(const std::string& file, const std::string& misreads) {
    // The advice at the end is the same for each misread, so the rows only state the reason.
    return "Cannot convert \"" + file + "\": " + misreads +
           ". Its listing would not show its picture: make an 84 x 48 one-bit bitmap of it with \"tavrik-cli prepare " +
           file + " -o NEW.bmp\", or give --as-is to take its bytes as the window does.\n";
}

TEST(OpenCheckedBitmap, OpensWhatTheListingShowsAndRefusesTheRestAsImageDoes) {
    const test::TempDir dir;
    const test::ScopedChdir here(dir.Path());
    const std::string usual = test::MonoBitmapFile(test::PatternPixels(5));  // entry 0 black: shown inverted
    std::string darkOnes = usual;
    // The 14-byte and 40-byte headers end at byte 54, where two palette entries of 4 bytes follow.
    // The replacement makes entry 0 white and entry 1 black. The s suffix keeps the NUL bytes in
    // the literal.
    darkOnes.replace(54, 8, "\xFF\xFF\xFF\0\0\0\0\0"s);
    // Too short for the bit text: Open fails, and the misread is the better reason.
    const std::string small = EncodeOneBitBmp(8, 8, std::vector<bool>(64, true), 0x000000, 0xFFFFFF);
    struct Row {
        const char* name;
        std::string bytes;  // none: no file
        bool asIs;
        bool opened, shownInverted;
        std::string err;
    };
    // Two extra bytes at the end shift where the listing reads. 48 rows of 12 bytes make 576, so a
    // normal file has 62 + 576 = 638 bytes. With 640 bytes the last 576 start at 64 while the
    // header says 62. With as-is the inversion is not reported either, even for light set bits.
    const Row rows[] = {
        {"dark set bits", darkOnes, false, true, false, ""},
        {"light set bits", usual, false, true, true, ""},
        {"light set bits as they are", usual, true, true, false, ""},
        // Open takes it; the check after it refuses it.
        {"rows not where the listing takes them", usual + "\0\0"s, false, false, false,
         Misread("in.bmp", "its pixel rows begin at byte 62, the listing takes them from byte 64")},
        {"rows not where the listing takes them, as they are", usual + "\0\0"s, true, true, false, ""},
        {"too small", small, false, false, false, Misread("in.bmp", "8 x 8 pixels, the display has 84 x 48")},
        // Open names the file by its whole path.
        {"too small as it is", small, true, false, false,
         "Bitmap \"" + dir.File("in.bmp") +
             "\" is too short for an 84 x 48 one-bit image: its pixel rows need 576 bytes, the file has " +
             std::to_string(small.size()) + ".\n"},
        {"a JPEG", "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01"s + std::string(700, '\x55'), false, false, false,
         "in.bmp: Bitmap image is not valid: it is a JPEG picture, not a bitmap; make the bitmap with \"tavrik-cli "
         "prepare in.bmp -o NEW.bmp\".\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dir.Write("in.bmp", row.bytes);
        // A new form for each row keeps a bitmap opened earlier from affecting the next result.
        // FormCreate comes before the form is used.
        TTavrik form;
        form.FormCreate();
        std::ostringstream err;
        StepRunner steps("tavrik-cli", err);
        const BitmapOpening opening = OpenCheckedBitmap(form, steps, "in.bmp", row.asIs);
        EXPECT_EQ(opening.Opened, row.opened);
        EXPECT_EQ(opening.ShownInverted, row.shownInverted);
        EXPECT_EQ(err.str(), row.err);
        // What is opened, ADD takes.
        if (opening.Opened) {
            // Opened promises that the form is ready for the next step, so adding the image must
            // not throw.
            EXPECT_NO_THROW(form.Button1Click());
        }
    }
}

// The whole error text is compared, so a second report of the same failure, for example from the
// check after opening, would be noticed.
TEST(OpenCheckedBitmap, ReportsAFileThatCannotBeReadOnce) {
    const test::TempDir dir;
    const test::ScopedChdir here(dir.Path());
    TTavrik form;
    form.FormCreate();
    std::ostringstream err;
    StepRunner steps("tavrik-cli", err);
    const BitmapOpening opening = OpenCheckedBitmap(form, steps, "missing.bmp", false);
    EXPECT_FALSE(opening.Opened);
    EXPECT_EQ(err.str(), "Cannot open file \"" + dir.File("missing.bmp") + "\". No such file or directory.\n");
}

// The warning goes to a terminal, so a line break in the name is escaped.
TEST(ShownInvertedWarning, IsOneLineNamingTheFile) {
    EXPECT_EQ(ShownInvertedWarning("logo.bmp"), "logo.bmp: warning: " + ShownInvertedWords("logo.bmp") + "\n");
    const std::string odd = ShownInvertedWarning("my\nlogo.bmp");
    EXPECT_TRUE(odd.starts_with("my\\nlogo.bmp: warning: the display shows it inverted: ")) << odd;
    // The first line break is also the last character, which proves that there is exactly one.
    EXPECT_EQ(odd.find('\n'), odd.size() - 1) << odd;
}

}  // namespace
}  // namespace tavrik
