/*
 * Fills the image buffer with one repeated byte, lists it as hex records, and checks the text, the
 * addresses and the limits of a listing. The Unit7 carries the address from one image to the next,
 * so the tests list several images through the same unit and pane. CheckImageCount and
 * CheckImageFits are tested as separate guards that throw on too many images or too high an
 * address. Saving adds the end record, resets the address and writes the pane to a file.
 */
#include "bitmap/image_listing.h"

#include <gtest/gtest.h>

#include "bitmap/bank_packing.h"
#include "hex/records.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "toolkit/charset.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

// BeginAdd starts each image but leaves the address running, so a second call goes on where the
// first ended. The buffer is used from index 1, which is why the 504 bytes fill places 1 to 504.
void ListBytes(Unit7& u, TRichEdit& listing, std::uint8_t value) {
    BeginAdd(u);
    std::fill(u.ImageBuf.begin() + 1, u.ImageBuf.begin() + 505, value);
    ListImage(u, listing);
}

struct Expected {
    int record;  // 1-based
    const char* line;
};

void ExpectLines(const TRichEdit& listing, int firstLine, const std::vector<Expected>& rows) {
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.record);
        EXPECT_EQ(ToUtf8(listing.Line(firstLine + row.record - 1)), row.line);
    }
}

TEST(ListImage, AppendsThirtyTwoRecordsAtConsecutiveAddresses) {
    Unit7 u;
    TRichEdit listing;
    ListBytes(u, listing, 0x00);
    ListBytes(u, listing, 0xFF);
    ASSERT_EQ(listing.LineCount(), 64);
    // 31 records of 16 bytes and one of 8 make 504. The final byte brings the sum of a record's
    // bytes to zero modulo 256: in record 32, 08 + 01 + F0 + 00 = F9, so it ends in 07.
    ExpectLines(listing, 0,
                {{1, ":1000000000000000000000000000000000000000F0"},
                 {2, ":1000100000000000000000000000000000000000E0"},
                 {31, ":1001E000000000000000000000000000000000000F"},
                 {32, ":0801F000000000000000000007"}});
    // The second image starts at 504, which is 01F8 in hex.
    ExpectLines(listing, 32,
                {{1, ":1001F800FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF07"},
                 {2, ":10020800FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF6"},
                 {31, ":1003D800FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF25"},
                 {32, ":0803E800FFFFFFFFFFFFFFFF15"}});
    EXPECT_EQ(u.AddrHigh * 256 + u.AddrLow, 1008);
    EXPECT_EQ(u.RecordNo, 32);
    EXPECT_EQ(u.ImagePos, 504);
    EXPECT_EQ(u.RecLenText, ":08");
    EXPECT_EQ(u.CheckSum, 65520);
    EXPECT_TRUE(u.DataHex.empty());
}

TEST(ListImage, FortySixImagesFitTheListingAndTheFirstLineOfTheNextDoesNot) {
    Unit7 u;
    TRichEdit listing;
    for (int image = 0; image < 46; ++image) ListBytes(u, listing, 0x5A);
    // A full record takes 43 characters and a line break of 2, the short one 27 and 2, so an image
    // takes 31 * 45 + 29 = 1424.
    EXPECT_EQ(listing.Length(), 46 * 1424);
    EXPECT_EQ(kImageListingLength, 1424u);
    // 46 images fill 65504 characters, and the next line of 45 would bring the pane to 65549.
    EXPECT_THROW_MSG(ListBytes(u, listing, 0x5A), EOutOfResources, "RichEdit line insertion error");
    EXPECT_EQ(listing.LineCount(), 46 * 32);
    EXPECT_EQ(u.AddrHigh * 256 + u.AddrLow, 46 * 504 + 16) << "the refused record's bytes were counted";
}

TEST(CheckImageCount, RefusesTheImagesPastTheFortySixThatFitTheListing) {
    EXPECT_NO_THROW(CheckImageCount(46));
    EXPECT_THROW_MSG(CheckImageCount(47), Exception,
                     "A listing holds at most 46 images, not the 47 given: split the bitmaps over several listings");
}

TEST(CheckImageFits, RefusesAnImageThatWouldReachAddress10000) {
    Unit7 u;
    u.AddrHigh = 0xFE;
    u.AddrLow = 0x08;  // 0xFE08 + 504 = 0x10000: the last byte lands on FFFF
    EXPECT_NO_THROW(CheckImageFits(u));
    // One address higher, the last byte would land on 10000, which the four address digits of a
    // record cannot express.
    u.AddrLow = 0x09;
    EXPECT_THROW_MSG(CheckImageFits(u), Exception,
                     "The image does not fit below address 10000 (hex), the end of the records' address range; "
                     "press SAVE to close this listing and start again at address 0000");
}

TEST(SaveImageListing, ClosesTheBatchAndWritesTheWholeListing) {
    test::TempDir dir;
    Unit7 u;
    TRichEdit listing;
    ListBytes(u, listing, 0x00);
    SaveImageListing(u, listing, dir.File("temp.hex"));
    EXPECT_EQ(u.AddrLow + u.AddrHigh, 0);
    std::string expected;
    // The 33rd line is the end record, which SaveImageListing adds to the pane as well as to the
    // file.
    for (int i = 0; i < 33; ++i) expected += ToUtf8(listing.Line(i)) + "\r\n";
    EXPECT_EQ(dir.Read("temp.hex"), expected);
    EXPECT_TRUE(expected.ends_with("\r\n:00000001FF\r\n"));
}

}  // namespace
}  // namespace tavrik
