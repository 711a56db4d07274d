/*
 * Checks the text SAVE as a whole: the source pane is scanned into a fixed-size image, the image
 * is listed as hex records in a second pane, and that listing is written to a file. The fixture
 * keeps one Unit7 and one listing for a whole test, so a second Save shows what the first left
 * behind.
 */
#include "text/text_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "toolkit/charset.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// Two digits a byte: Ffs(16) is the data of one full record of blanks.
std::string Ffs(int n) { return std::string(2 * static_cast<std::size_t>(n), 'F'); }

class TextListing : public ::testing::Test {
protected:
    // Returns what is in the file, read back from disk, so a test can compare it with the listing
    // pane.
    std::string Save(const std::u32string& text) {
        source_.SetText(text);
        SaveTextListing(u_, source_, listing_, dir_.File("text.hex"));
        return dir_.Read("text.hex");
    }
    std::string Line(int i) const { return ToUtf8(listing_.Line(i)); }

    test::TempDir dir_;
    Unit7 u_;
    TRichEdit source_;
    TRichEdit listing_;
};

TEST_F(TextListing, AnEmptyTextIs512RecordsOfBlanks) {
    const std::string file = Save(U"");
    ASSERT_EQ(listing_.LineCount(), 513);
    EXPECT_EQ(Line(0), ":10000000" + Ffs(16) + "00");
    // The bytes sum to 10 + 00 + 10 + 00 + 16 * FF = 1010 hex, and the low byte's negative is F0.
    EXPECT_EQ(Line(1), ":10001000" + Ffs(16) + "F0");
    EXPECT_EQ(Line(2), ":10002000" + Ffs(16) + "E0");
    EXPECT_EQ(Line(511), ":101FF000" + Ffs(16) + "F1");
    EXPECT_EQ(Line(512), ":00000001FF");
    for (int r = 0; r < 512; ++r) {
        EXPECT_EQ(Line(r).substr(0, 3), ":10");
        EXPECT_EQ(Line(r).substr(3, 4), IntToHex(16 * r, 4));
    }
    // 512 records of 43 characters and an end record of 11, each with a two-byte line end: 512 *
    // 45 + 13.
    EXPECT_EQ(file.size(), 23053u);
    EXPECT_EQ(file, ToUtf8(listing_.Text()));
}

TEST_F(TextListing, HelloWorldFillsTheFirstRecordAndBlanksTheRest) {
    Save(U"Hello, World!");
    EXPECT_EQ(Line(0), ":10000000071E2525283FFF16282B251D41FFFFFF32");
    EXPECT_EQ(Line(1), ":10001000" + Ffs(16) + "F0");
}

TEST_F(TextListing, ALongTextIsCutAfterTheImage) {
    Save(std::u32string(9000, U'A'));
    // The data digits follow nine characters of colon, count, address and type; A has code 0, so
    // they are all zeros.
    for (int r = 0; r < 512; ++r) EXPECT_EQ(Line(r).substr(9, 32), std::string(32, '0')) << r;
}

TEST_F(TextListing, ReplacesWhateverTheListingHeldAndResetsTheScan) {
    // Stale lines, address and data stand in for an interrupted earlier scan; the save must start
    // over at address 0000.
    for (int i = 0; i < 40; ++i) listing_.AddLine(":1001F800FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF07");
    u_.AddrLow = 0xF8;
    u_.AddrHigh = 0x01;
    u_.DataHex = "AB";
    Save(U"A");
    EXPECT_EQ(listing_.LineCount(), 513);
    EXPECT_EQ(Line(0).substr(0, 11), ":1000000000");
    for (int value : {u_.SpaceRun, u_.RecordFill, u_.AddrLow, u_.AddrHigh, u_.RecordNo, u_.TextPos})
        EXPECT_EQ(value, 0);
    EXPECT_TRUE(u_.DataHex.empty());
    EXPECT_EQ(u_.CheckSum, 65520);
    EXPECT_EQ(u_.CharCode, 255);
}

// A scan that stops inside a run of blanks must not carry the run into the next
// SAVE: a text that begins with blanks would lose or gain a code.
TEST_F(TextListing, ARunOfBlanksCutAtTheImagesEndIsNotCarriedIntoTheNextSave) {
    // The x's leave one place in the image, which the first blank takes, so the scan ends with a
    // run just begun.
    Save(std::u32string(static_cast<std::size_t>(kTextImageBytes) - 1, U'x') + std::u32string(40, U' '));
    EXPECT_EQ(u_.SpaceRun, 0);
    const std::string next = Save(U"  B");
    Unit7 fresh;
    TRichEdit source, listing;
    source.SetText(U"  B");
    SaveTextListing(fresh, source, listing, dir_.File("fresh.hex"));
    EXPECT_TRUE(next == dir_.Read("fresh.hex")) << "the second SAVE differs from a first one of the same text";
    // Two leading blanks shorten to one FF, and B follows as 01.
    EXPECT_EQ(Line(0).substr(0, 13), ":10000000FF01");
}

TEST_F(TextListing, AFailedSaveKeepsTheEarlierFileAndTheListing) {
    dir_.Write("text.hex", "earlier text listing");
    ::chmod(dir_.File("text.hex").c_str(), 0444);
    source_.SetText(std::u32string(9000, U'z'));
    EXPECT_THROW_MSG(SaveTextListing(u_, source_, listing_, dir_.File("text.hex")), EFCreateError,
                     "Cannot create file \"" + dir_.File("text.hex") + "\". Permission denied");
    EXPECT_EQ(dir_.Read("text.hex"), "earlier text listing");
    // The listing was empty before this call, so its 513 lines show that it is filled before the
    // file is created.
    EXPECT_EQ(listing_.LineCount(), 513);
    EXPECT_EQ(u_.RecordNo, 512);
    EXPECT_EQ(u_.AddrLow, 0);
    // High byte 32 and low byte 0 make 8192, the address after the image. The scan fields keep
    // their final values here, while a successful save sets them back to 0.
    EXPECT_EQ(u_.AddrHigh, 32);
    EXPECT_EQ(u_.TextPos, 8192) << "just past the last position read";
    EXPECT_EQ(u_.CheckSum, 65520);
}

}  // namespace
}  // namespace tavrik
