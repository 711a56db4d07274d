/*
 * Checks that moving a listing changes the address and checksum of its data records and keeps
 * everything else, line ends included. Listing builds the same two batches at a chosen base, so
 * the text moved from 0 can be compared with one built at the target; it is then read back through
 * ReadHex to see where the bytes land. The refusals cover a range that leaves the 64 KiB, records
 * of other kinds or lengths, and a damaged line.
 */
#include "hex/listing_address.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "hex/format.h"
#include "hex/reader.h"
#include "support/expect_error.h"
#include "support/hex_lines.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Steps of 37, cut to a byte, so that neighbours differ: from 1 the values run 1, 38, 75 and on,
// and the eighth wraps from 260 to 4.
Bytes Ramp(int n, int first) {
    Bytes bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i * 37));
    return bytes;
}

// Records of 16 and 8 bytes as the listings have them, from `base`, in two
// batches, the second from 0 again; every line ended by CR LF.
std::string Listing(std::uint32_t base) {
    const std::string end = std::string(kEndOfFileRecord) + "\r\n";
    // The first batch covers 40 bytes (16 + 16 + 8) and the second 24, so the first decides how
    // far the listing can move.
    return test::RecordLine(0, base, Ramp(16, 1)) + "\r\n" + test::RecordLine(0, base + 16, Ramp(16, 2)) + "\r\n" +
           test::RecordLine(0, base + 32, Ramp(8, 3)) + "\r\n" + end + test::RecordLine(0, base, Ramp(16, 4)) + "\r\n" +
           test::RecordLine(0, base + 16, Ramp(8, 5)) + "\r\n" + end;
}

TEST(ListingAt, MovesEveryDataRecordAndKeepsTheRest) {
    struct Row {
        const char* name;
        std::uint32_t offset;
    };
    // The listing reaches 40 bytes: 0xFFD8 is the last offset that fits.
    const Row rows[] = {{"at 0", 0},
                        {"at 1", 1},
                        {"at an odd address", 0x1235},
                        {"across a 256-byte page", 0x00F8},
                        {"the last that fits", 0xFFD8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string moved = ListingAt(Listing(0), row.offset);
        // Comparing whole texts covers the checksums as well, which change with the address.
        EXPECT_EQ(moved, Listing(row.offset));
        const HexFile read = ReadHex(moved);
        ASSERT_EQ(read.Batches.size(), 2u);
        EXPECT_EQ(read.Batches[0].Segments.front().Start, row.offset);
        // The second batch moves by the same offset and is not put after the first: its 16 + 8
        // bytes end 24 past the offset.
        EXPECT_EQ(read.Batches[1].Segments.front().End(), row.offset + 24u);
    }
}

TEST(ListingAt, KeepsLineEndsOfLineFeedAlone) {
    const std::string listing = test::RecordLine(0, 0, Ramp(8, 9)) + "\n" + std::string(kEndOfFileRecord) + "\n";
    EXPECT_EQ(ListingAt(listing, 0x0101),
              test::RecordLine(0, 0x0101, Ramp(8, 9)) + "\n" + std::string(kEndOfFileRecord) + "\n");
}

TEST(ListingAt, RefusesWhatItCannotMove) {
    struct Row {
        const char* name;
        std::string listing;
        std::uint32_t offset;
        const char* message;
    };
    // FFD9 + 39 = 10000, one past the last address. The other two rows use offset 16, which fits,
    // so the refusal comes from the record itself.
    const Row rows[] = {
        {"one past the last that fits", Listing(0), 0xFFD9,
         "The listing's 40 bytes from FFD9 would need addresses FFD9-10000, past the 64 KiB (0000-FFFF) that a "
         "record's address reaches: FFD8 is the highest start that fits"},
        {"a record of another length",
         test::RecordLine(0, 0, Ramp(4, 1)) + "\r\n" + std::string(kEndOfFileRecord) + "\r\n", 16,
         "line 1: only data records of 16 or 8 bytes and end-of-file records can be moved"},
        {"an extended address", test::RecordLine(4, 0, {0, 1}) + "\r\n" + std::string(kEndOfFileRecord) + "\r\n", 16,
         "line 1: only data records of 16 or 8 bytes and end-of-file records can be moved"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW_MSG(ListingAt(row.listing, row.offset), Exception, row.message);
    }
    // This end-of-file record needs the checksum FF; the fault is raised even though an offset of
    // 0 moves nothing.
    EXPECT_THROW(ListingAt(":00000001FE\r\n", 0), EHexError);
}

TEST(RefuseBeyondAddressSpace, NamesTheRangeNeededAndTheHighestStart) {
    EXPECT_NO_THROW(RefuseBeyondAddressSpace(0xFE08, 504));
    EXPECT_NO_THROW(RefuseBeyondAddressSpace(0, 0x10000));
    // The highest start is 10000 less the size in hex: 504 is 1F8, which gives FE08, and 8192 is
    // 2000, which gives E000.
    EXPECT_THROW_MSG(RefuseBeyondAddressSpace(0xFE09, 504), Exception,
                     "The listing's 504 bytes from FE09 would need addresses FE09-10000, past the 64 KiB (0000-FFFF) "
                     "that a record's address reaches: FE08 is the highest start that fits");
    EXPECT_THROW_MSG(RefuseBeyondAddressSpace(0x123456, 8192), Exception,
                     "The listing's 8192 bytes from 123456 would need addresses 123456-125455, past the 64 KiB "
                     "(0000-FFFF) that a record's address reaches: E000 is the highest start that fits");
    EXPECT_THROW_MSG(RefuseBeyondAddressSpace(1, 0x10000), Exception,
                     "The listing's 65536 bytes from 0001 would need addresses 0001-10000, past the 64 KiB (0000-FFFF) "
                     "that a record's address reaches: 0000 is the highest start that fits");
}

}  // namespace
}  // namespace tavrik
