/*
 * Tests a text pane whose positions count UTF-32 characters, with a line break stored as CR LF and
 * counting as two. The tests fill it by SetText, AddLine, AddLines or a file, then compare the
 * whole text or read single positions through the selection. They also fix what happens at the
 * limits: a refused line or a failed load leaves what was there before. Temporary folders hold the
 * files for loading and saving.
 */
#include "toolkit/richedit.h"

#include <gtest/gtest.h>

#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

// Reads through the selection, so it moves the pane's selection as a side effect. At or past the
// end there is nothing to select and the result is empty.
std::u32string ReadAt(TRichEdit& pane, int position) {
    pane.SetSelStart(position);
    pane.SetSelLength(1);
    return std::u32string(pane.SelText());
}

TEST(TRichEdit, ReadsOnePositionAtATimeWithLineBreaksAsTwo) {
    TRichEdit pane;
    pane.SetText(U"AB\r\nC");
    // The text has 5 positions, 0 to 4, with the break at 2 and 3; 5 and 6 lie behind it.
    const std::u32string expected[] = {U"A", U"B", U"\r", U"\n", U"C", U"", U""};
    for (int p = 0; p < 7; ++p) EXPECT_EQ(ReadAt(pane, p), expected[p]) << "position " << p;
    EXPECT_EQ(ReadAt(pane, 1000), U"");
    EXPECT_EQ(pane.SelStart(), 5) << "a start past the end is the end";

    TRichEdit empty;
    EXPECT_EQ(ReadAt(empty, 0), U"");
    EXPECT_EQ(empty.LineCount(), 0);
}

TEST(TRichEdit, AddsLinesAfterABreakOrBehindALastLineWithout) {
    TRichEdit pane;
    pane.AddLine("X");
    EXPECT_EQ(pane.Text(), U"X\r\n");
    pane.AddLine("Y");
    EXPECT_EQ(pane.Text(), U"X\r\nY\r\n");
    EXPECT_EQ(pane.LineCount(), 2);

    // Text without a final break gets one before the new line, and the new line then gets none
    // after it.
    pane.SetText(U"typed");
    pane.AddLine("Z");
    EXPECT_EQ(pane.Text(), U"typed\r\nZ");
    EXPECT_EQ(pane.LineCount(), 2);
    EXPECT_EQ(pane.Line(1), U"Z");
}

// Lines added at once leave the pane as adding them one by one does: behind a
// last line without a break, and where only some of them fit.
TEST(TRichEdit, AddsLinesAtOnceAsOneByOne) {
    // Behind the filler, which has no break, a two-letter line costs 4 positions with its break.
    // Two lines take 8 of the 9 left, so the third is refused and the first two must stay.
    const std::u32string filler(TRichEdit::kInitialCapacity - 9, U'x');
    const std::u32string starts[] = {U"", U"a\r\n", U"typed", filler};
    for (const std::u32string& start : starts) {
        SCOPED_TRACE(start.size());
        TRichEdit atOnce;
        TRichEdit oneByOne;
        atOnce.SetText(start);
        oneByOne.SetText(start);
        bool refused = false;
        try {
            atOnce.AddLines(U"L1\r\nL2\r\nL3\r\n");
        } catch (const EOutOfResources&) {
            refused = true;
        }
        bool refusedOneByOne = false;
        try {
            // The first refused line ends the loop, as the refusal inside AddLines ends that call.
            for (const char* line : {"L1", "L2", "L3"}) oneByOne.AddLine(line);
        } catch (const EOutOfResources&) {
            refusedOneByOne = true;
        }
        EXPECT_EQ(refused, refusedOneByOne);
        EXPECT_EQ(atOnce.Text(), oneByOne.Text());
    }
}

TEST(TRichEdit, DeletesALineWithItsBreak) {
    TRichEdit pane;
    pane.SetText(U"L1\r\nL2\r\n");
    pane.DeleteLine(0);
    EXPECT_EQ(pane.Text(), U"L2\r\n");
    pane.SetText(U"only");
    pane.DeleteLine(0);
    EXPECT_EQ(pane.Text(), U"");
    pane.SetText(U"a\r\nb\r\nc");
    pane.DeleteLine(1);
    EXPECT_EQ(pane.Text(), U"a\r\nc");
}

TEST(TRichEdit, TypedTextHoldsItsLineBreaksAsCrLf) {
    TRichEdit pane;
    pane.SetText(U"a\nb\rc");
    EXPECT_EQ(pane.Text(), U"a\r\nb\r\nc");
}

TEST(TRichEdit, RefusesALineBeyondItsCapacityAndKeepsTheText) {
    TRichEdit pane;
    // With its break each line takes half the capacity, so two fill it exactly. Even an empty line
    // then fails, because its break needs two positions.
    const std::string line(TRichEdit::kInitialCapacity / 2 - 2, 'x');
    pane.AddLine(line);
    pane.AddLine(line);
    EXPECT_EQ(pane.Length(), TRichEdit::kInitialCapacity) << "exactly full is allowed";
    EXPECT_THROW_MSG(pane.AddLine(""), EOutOfResources, "RichEdit line insertion error");
    EXPECT_EQ(pane.Length(), TRichEdit::kInitialCapacity);
}

TEST(TRichEdit, LoadingAFileReplacesTheTextAndRaisesTheCapacity) {
    test::TempDir dir;
    dir.Write("lf.txt", "first\nsecond\n");
    TRichEdit pane;
    pane.AddLine("1 0 1 0 ");
    pane.LoadFromFile(dir.File("lf.txt"));
    EXPECT_EQ(pane.Text(), U"first\r\nsecond\r\n");
    EXPECT_EQ(ReadAt(pane, 7), U"s") << "the second line starts two positions after the first";
    EXPECT_EQ(pane.Capacity(), TRichEdit::kLoadedCapacity);

    TRichEdit other;
    // A file that cannot be opened must change neither the text nor the capacity, so the raised
    // limit may apply only after the open has succeeded.
    other.AddLine("kept");
    EXPECT_THROW_MSG(other.LoadFromFile(dir.File("none.txt")), EFOpenError,
                     "Cannot open file \"" + dir.File("none.txt") + "\". No such file or directory");
    EXPECT_EQ(other.Text(), U"kept\r\n");
    EXPECT_EQ(other.Capacity(), TRichEdit::kInitialCapacity);
}

TEST(TRichEdit, AUtf8FileAndItsWindows1250TwinGiveTheSamePositions) {
    test::TempDir dir;
    // The literal is split before "ad" because a and d are hex digits and would otherwise be read
    // as part of the \xBE escape.
    dir.Write("utf8.txt",
              "\xEF\xBB\xBF"
              "K\xC3\xB4\xC5\x88\r\n\xC4\xBE"
              "ad");  // BOM, "kôň", "ľad"
    dir.Write("cp1250.txt",
              "K\xF4\xF2\n\xBE"
              "ad");
    TRichEdit utf8;
    TRichEdit legacy;
    utf8.LoadFromFile(dir.File("utf8.txt"));
    legacy.LoadFromFile(dir.File("cp1250.txt"));
    EXPECT_EQ(utf8.Text(), U"K\u00F4\u0148\r\n\u013Ead");
    EXPECT_EQ(legacy.Text(), utf8.Text());
    // K, two accented letters and the break fill 0 to 4. Counted in UTF-8 bytes, the same letter
    // would start at 7 behind the BOM's three.
    EXPECT_EQ(ReadAt(utf8, 5), U"\u013E");
}

TEST(TRichEdit, SavesExactlyItsTextOneBytePerCharacter) {
    test::TempDir dir;
    TRichEdit pane;
    pane.AddLine("one");
    pane.AddLine("two");
    pane.AddLine("three");
    pane.SaveToFile(dir.File("out.hex"));
    EXPECT_EQ(dir.Read("out.hex"), "one\r\ntwo\r\nthree\r\n");

    // Both characters lie outside ASCII and have one byte each in Windows-1250, so the file holds
    // two bytes and no BOM.
    pane.SetText(U"\u013E\u00E9");
    pane.SaveToFile(dir.File("out.hex"));
    EXPECT_EQ(dir.Read("out.hex"), "\xBE\xE9");
}

}  // namespace
}  // namespace tavrik
