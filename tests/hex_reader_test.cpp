/*
 * Checks how hex text is parsed into batches of merged segments, and which message a damaged file
 * gets. ReadHex gives either a HexFile, whose segments LayoutOf turns into comparable pairs, or an
 * EHexError, whose message FaultOf returns. An end-of-file record closes a batch, and the next one
 * starts again from base 0. Touching records join into one segment whatever their order, while
 * overlaps are refused, but only within a batch.
 */
#include "hex/reader.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <utility>
#include <vector>

#include "hex/format.h"
#include "support/hex_lines.h"

namespace tavrik {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Each segment as (start, bytes), for comparisons that print what differs.
using Layout = std::vector<std::pair<std::uint32_t, Bytes>>;

const std::string kEnd(kEndOfFileRecord);

// n bytes counting up from first, so that misplaced bytes show.
Bytes Ramp(int n, int first) {
    Bytes bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
    return bytes;
}

// Appends the others to first in argument order; first is taken by value, so the caller's bytes
// stay as they are.
template <typename... More>
Bytes Join(Bytes first, const More&... more) {
    (first.insert(first.end(), more.begin(), more.end()), ...);
    return first;
}

// Puts a line feed after the last line too, so rows about a missing or different line end spell
// out their text instead.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

Layout LayoutOf(const HexBatch& batch) {
    Layout layout;
    for (const HexSegment& segment : batch.Segments) layout.emplace_back(segment.Start, segment.Bytes);
    return layout;
}

// Returns the message of the EHexError, or "no fault" if the text is taken. An exception of
// another type is not caught here and fails the test.
std::string FaultOf(const std::string& text) {
    try {
        ReadHex(text);
    } catch (const EHexError& error) {
        // With position 0, rfind can match only at the very start, so this checks that the message
        // opens with the same line number as Line() gives.
        EXPECT_EQ(error.Message().rfind("line " + std::to_string(error.Line()) + ": ", 0), 0u) << error.Message();
        return error.Message();
    }
    return "no fault";
}

TEST(ReadHex, RefusesADamagedFileAtItsFirstFault) {
    struct Row {
        const char* name;
        std::string text;
        std::string message;
    };
    // Three bytes, 02 33 7A, at 0030: the fields add up to E2, and 100 - E2 gives the checksum 1E.
    const std::string good = ":0300300002337A1E";
    // Columns count from 1 with the colon included, so the G is at 10. Only a carriage return
    // right before the line feed belongs to the line end. The NUL row passes its length of 13, as
    // a plain literal would stop at the NUL. The million-digit line holds 1000010 digits, or
    // 500005 bytes, 5 of them count, address, type and checksum. An overlap names the earlier
    // record, not the run it was merged into. Segment 1000 and linear base 0001 both mean 10000.
    const Row rows[] = {
        {"no record mark", "00000001FF\n", "line 1: does not begin with the record mark \":\""},
        {"a letter that is not a hex digit", Lines({good, ":03003000G2337A1E", kEnd}),
         "line 2: 'G' at column 10 is not a hex digit"},
        {"blanks after a record", kEnd + " \n", "line 1: ' ' at column 12 is not a hex digit"},
        {"a NUL byte",
         std::string(":0000\0"
                     "0001FF\n",
                     13),
         "line 1: byte 00 at column 6 is not a hex digit"},
        {"a carriage return before another", kEnd + "\r\r\n",
         "line 1: a carriage return (0D) at column 12 is not a hex digit"},
        {"carriage returns alone as line breaks", good + "\r" + kEnd + "\r",
         "line 1: a carriage return (0D) at column 18 is not a hex digit"},
        {"an odd number of digits", ":00000001F\n", "line 1: has an odd number of hex digits (9), each byte needs two"},
        {"too short for a record", ":000001FF\n", "line 1: has 8 hex digits, a record needs at least 10"},
        {"a byte count larger than the data", Lines({":10" + test::RecordLine(0, 0, Ramp(15, 1)).substr(3), kEnd}),
         "line 1: the byte count says 16 data bytes, the line holds 15"},
        {"a line of a million digits", ":00000000" + std::string(1'000'000, '0') + "00\n",
         "line 1: the byte count says 0 data bytes, the line holds 500000"},
        {"a wrong checksum", Lines({good, ":0300300002337A1F", kEnd}),
         "line 2: checksum is 1F, the record's bytes need 1E"},
        {"an unknown record type", Lines({test::RecordLine(0x06, 0, {}), kEnd}),
         "line 1: unknown record type 06 (types 00 to 05 are known)"},
        {"an end-of-file record with data", Lines({test::RecordLine(0x01, 0, {0xAA})}),
         "line 1: an end-of-file record (type 01) must hold 0 data bytes, this one holds 1"},
        {"an extended linear address of three bytes", Lines({test::RecordLine(0x04, 0, {0, 1, 2}), kEnd}),
         "line 1: an extended linear address record (type 04) must hold 2 data bytes, this one holds 3"},
        {"a start linear address of two bytes", Lines({test::RecordLine(0x05, 0, {0, 0}), kEnd}),
         "line 1: a start linear address record (type 05) must hold 4 data bytes, this one holds 2"},
        {"a record past 64 KiB", Lines({test::RecordLine(0, 0xFFF8, Ramp(16, 0)), kEnd}),
         "line 1: 16 data bytes from FFF8 run past FFFF, the end of the record's 64 KiB segment"},
        {"a record past its extended segment",
         Lines({test::RecordLine(0x04, 0, {0, 2}), test::RecordLine(0, 0xFFFF, {1, 2}), kEnd}),
         "line 2: 2 data bytes from 2FFFF run past 2FFFF, the end of the record's 64 KiB segment"},
        {"an overlap reaching into a run of earlier records",
         Lines({test::RecordLine(0, 0x0000, Ramp(8, 0)), test::RecordLine(0, 0x0008, Ramp(16, 0)),
                test::RecordLine(0, 0x0020, Ramp(4, 0)), test::RecordLine(0, 0x0010, Ramp(16, 0)), kEnd}),
         "line 4: addresses 0010-001F overlap those of line 2 (0008-0017)"},
        {"an overlap covering an earlier record",
         Lines({test::RecordLine(0, 0x0104, {1, 2}), test::RecordLine(0, 0x0100, Ramp(16, 0)), kEnd}),
         "line 2: addresses 0100-010F overlap those of line 1 (0104-0105)"},
        {"the same addresses by segment and by linear base",
         Lines({test::RecordLine(0x02, 0, {0x10, 0x00}), test::RecordLine(0, 0, Ramp(4, 0)),
                test::RecordLine(0x04, 0, {0, 1}), test::RecordLine(0, 2, Ramp(4, 0)), kEnd}),
         "line 4: addresses 10002-10005 overlap those of line 2 (10000-10003)"},
        {"an overlap before a later damaged line",
         Lines({test::RecordLine(0, 0, Ramp(4, 0)), test::RecordLine(0, 2, Ramp(4, 0)), ":0300300002337A1F", kEnd}),
         "line 2: addresses 0002-0005 overlap those of line 1 (0000-0003)"},
        {"no end-of-file record", Lines({good}), "line 1: the file ends without an end-of-file record (:00000001FF)"},
        {"data after the last end-of-file record", Lines({kEnd, good, test::RecordLine(0, 0x40, {1})}),
         "line 3: the file ends without an end-of-file record (:00000001FF)"},
        {"an empty file", "", "line 1: the file holds no records"},
        {"only line breaks", "\r\n\n\r\n", "line 1: the file holds no records"},
        {"an empty line between records", good + "\n\n" + kEnd + "\n",
         "line 2: is empty, every line must hold one record"},
        {"an empty line after the last end-of-file record", kEnd + "\r\n\r\n",
         "line 2: is empty, every line must hold one record"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FaultOf(row.text), row.message);
    }
}

// Only data records place bytes by the address field; of the others, the
// end-of-file record's is taken as it stands and every other must be 0000.
TEST(ReadHex, HoldsEachRecordTypeToItsAddressFieldRule) {
    struct Row {
        const char* name;
        int type;
        Bytes data;
        std::string refusal;  // empty where the record is taken
    };
    const std::string mustBeZero = " must have the address field 0000, this one has ";
    const Row rows[] = {
        {"data", 0x00, {0xAB}, ""},
        {"end of file", 0x01, {}, ""},
        {"extended segment address", 0x02, {0x10, 0x00}, "an extended segment address record (type 02)"},
        {"start segment address", 0x03, {0, 0, 0, 0}, "a start segment address record (type 03)"},
        {"extended linear address", 0x04, {0x00, 0x01}, "an extended linear address record (type 04)"},
        {"start linear address", 0x05, {0, 0, 1, 0}, "a start linear address record (type 05)"},
    };
    for (const Row& row : rows) {
        // Zero, then one bit in the low byte, one in the high byte, and all bits set, so that a
        // check of only half the field would show.
        for (const int address : {0x0000, 0x0001, 0x0100, 0xFFFF}) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(address));
            // The closing record also follows the end-of-file row, which then makes two batches
            // and no fault. The data row holds a single byte, so it still fits at FFFF.
            const std::string text = Lines({test::RecordLine(row.type, address, row.data), kEnd});
            const bool refused = !row.refusal.empty() && address != 0;
            char field[5];
            std::snprintf(field, sizeof field, "%04X", address);
            EXPECT_EQ(FaultOf(text), refused ? "line 1: " + row.refusal + mustBeZero + field : "no fault");
        }
    }
}

TEST(ReadHex, TakesLowerCaseDigitsLineFeedsAloneAndNoFinalLineBreak) {
    const HexFile file = ReadHex(":0300300002337a1e\n:00000001ff");
    EXPECT_EQ(file.Records, 2);
    ASSERT_EQ(file.Batches.size(), 1u);
    EXPECT_EQ(LayoutOf(file.Batches[0]), (Layout{{0x30, {0x02, 0x33, 0x7A}}}));
    EXPECT_EQ(file.Batches[0].LastLine, 2);
}

TEST(ReadHex, MergesTouchingRecordsWhateverTheirOrderInTheFile) {
    // In address order these are b 0000-000F, a 0010-0013 and e 0014, then d 00FE-00FF, c
    // 0100-0101, g 0102-0103 and f 0104-0105. The file gives them shuffled, with g last, so that
    // it has to join the runs on both sides of it.
    const Bytes a = Ramp(4, 0x10), b = Ramp(16, 0x20), c = Ramp(2, 0x40), d = Ramp(2, 0x50), e = Ramp(1, 0x60),
                f = Ramp(2, 0x70), g = Ramp(2, 0x80);
    const HexFile file =
        ReadHex(Lines({test::RecordLine(0, 0x0010, a), test::RecordLine(0, 0x0000, b), test::RecordLine(0, 0x0100, c),
                       test::RecordLine(0, 0x0050, {}), test::RecordLine(0, 0x00FE, d), test::RecordLine(0, 0x0014, e),
                       test::RecordLine(0, 0x0104, f), test::RecordLine(0, 0x0102, g), kEnd}));
    ASSERT_EQ(file.Batches.size(), 1u);
    // The record without bytes at 0050 leaves no segment.
    EXPECT_EQ(LayoutOf(file.Batches[0]), (Layout{{0x0000, Join(b, a, e)}, {0x00FE, Join(d, c, g, f)}}));
    EXPECT_EQ(file.Batches[0].DataRecords, 8) << "the empty record counts too";
}

TEST(ReadHex, PlacesDataAfterExtendedAddressesAndStartsEachBatchFromZero) {
    // Linear base 0001 puts a at 1FFF0-1FFFF; segment 2000 times 16 is 20000, so b follows
    // directly and the two merge across the 64 KiB border. The start address records (03 and 05)
    // add no bytes.
    const Bytes a = Ramp(16, 0x10), b = Ramp(4, 0x30), c = Ramp(8, 0x40), d = Ramp(2, 0x50);
    const HexFile file = ReadHex(Lines({
        test::RecordLine(0x04, 0, {0x00, 0x01}),
        test::RecordLine(0, 0xFFF0, a),  // up to the very end of its 64 KiB
        test::RecordLine(0x02, 0, {0x20, 0x00}),
        test::RecordLine(0, 0x0000, b),  // 20000, touching the data before
        test::RecordLine(0x03, 0, {0x12, 0x34, 0x56, 0x78}),
        test::RecordLine(0x05, 0, {0, 0, 1, 0}),
        test::RecordLine(0x04, 0, {0xFF, 0xFF}),
        test::RecordLine(0, 0xFFF8, c),  // the top of the 32-bit space
        kEnd,
        test::RecordLine(0, 0x0000, d),
        kEnd,
    }));
    EXPECT_EQ(file.Records, 11);
    ASSERT_EQ(file.Batches.size(), 2u);
    EXPECT_EQ(LayoutOf(file.Batches[0]), (Layout{{0x1FFF0, Join(a, b)}, {0xFFFFFFF8, c}}));
    // One past FFFFFFFF, so End() has to be wider than 32 bits.
    EXPECT_EQ(file.Batches[0].Segments.back().End(), 0x100000000u);
    // The base FFFF ends with its batch, or d would lie at FFFF0000.
    EXPECT_EQ(LayoutOf(file.Batches[1]), (Layout{{0x0000, d}}));
}

TEST(ReadHex, TakesEmptyBatchesAndTheSameAddressesInDifferentBatches) {
    // Placed at 0, a covers 0000-0003, and b at 2 covers 0002-0005. In one batch that would be an
    // overlap; the end-of-file record between them makes it allowed.
    const Bytes a = Ramp(4, 0x10), b = Ramp(4, 0x20);
    const HexFile file = ReadHex(kEnd + "\r\n" + kEnd + "\r\n" + test::RecordLine(0, 0, a) + "\r\n" + kEnd + "\r\n" +
                                 test::RecordLine(0, 2, b) + "\r\n" + kEnd + "\r\n");
    ASSERT_EQ(file.Batches.size(), 4u);
    for (const int line : {1, 2}) {
        SCOPED_TRACE(line);
        const HexBatch& batch = file.Batches[static_cast<std::size_t>(line - 1)];
        EXPECT_TRUE(batch.Segments.empty());
        // An empty batch still has its lines: both are that of its end-of-file record.
        EXPECT_EQ(batch.FirstLine, line);
        EXPECT_EQ(batch.LastLine, line);
    }
    EXPECT_EQ(LayoutOf(file.Batches[2]), (Layout{{0, a}}));
    EXPECT_EQ(LayoutOf(file.Batches[3]), (Layout{{2, b}}));
    EXPECT_EQ(file.Batches[3].FirstLine, 5);
}

// The first pass writes the even addresses from FFFE down, so no two records touch and 32768 runs
// stand apart. The second writes the odd ones from FFFF down; each after the first closes the gap
// between two runs, until one is left.
TEST(ReadHex, JoinsTheWholeAddressRangeFromSingleBytesInTwoDescendingPasses) {
    std::vector<std::string> lines;
    Bytes expected(0x10000);
    for (int odd : {0, 1})
        for (int address = 0xFFFE + odd; address >= 0; address -= 2) {
            // The high byte of the address is added because address * 7 alone repeats every 256
            // bytes.
            const auto value = static_cast<std::uint8_t>(address * 7 + (address >> 8));
            expected[static_cast<std::size_t>(address)] = value;
            lines.push_back(test::RecordLine(0, address, {value}));
        }
    lines.push_back(kEnd);
    const HexFile file = ReadHex(Lines(lines));
    ASSERT_EQ(file.Batches.size(), 1u);
    EXPECT_EQ(file.Batches[0].DataRecords, 0x10000);
    EXPECT_TRUE(LayoutOf(file.Batches[0]) == (Layout{{0, expected}}));
}

}  // namespace
}  // namespace tavrik
