/*
 * Checks the summary that is given of an Intel HEX file and the warning about files with several
 * batches. The test builds HEX text from generated records, ReadHex parses it, and DescribeHexFile
 * or BatchesWarning puts the result into words. A batch ends at an end-of-file record, and its
 * data counts as images when each run of addresses divides into blocks of 504 bytes, which is 84 x
 * 48 dots at 8 to a byte.
 */
#include "conversion/check.h"

#include <gtest/gtest.h>

#include "hex/reader.h"

namespace tavrik {
namespace {

// Data records of `count` bytes at `address`, each of at most 16 bytes.
std::string Data(unsigned address, unsigned count) {
    std::string text;
    // The last record holds what is left over: 504 bytes become 31 records of 16 bytes and one of
    // 8, so 32 in all.
    for (unsigned at = 0; at < count; at += 16) {
        const unsigned n = std::min(16u, count - at), a = address + at;
        // The checksum covers the length, both address bytes, the type and the data. Type and data
        // are zero here and can be left out of the sum.
        unsigned sum = n + (a >> 8 & 0xFF) + (a & 0xFF);
        char line[64];
        std::snprintf(line, sizeof line, ":%02X%04X00", n, a & 0xFFFF);
        text += line;
        for (unsigned i = 0; i < n; ++i) text += "00";
        // The checksum brings the sum of all bytes to zero modulo 256: 16 bytes at address 0 give
        // a sum of 10 and a checksum of F0. The outer remainder turns 100 into 00 when the sum is
        // already a multiple of 256.
        std::snprintf(line, sizeof line, "%02X\n", (0x100 - sum % 0x100) % 0x100);
        text += line;
    }
    return text;
}

// An end-of-file record: no data, address 0, type 01, and FF as the checksum of 01.
const std::string kEnd = ":00000001FF\n";

TEST(DescribeHexFile, SaysWhatEachBatchHolds) {
    struct Row {
        const char* name;
        std::string text, description;
    };
    // Runs are listed by address, not by their order in the file, so the block at 0000 becomes
    // image 1 although 1000 comes first. 8192 is 16 x 504 + 128 and so not whole images. In the
    // last row the type 04 record sets the upper half of the address to 1, which turns FFF8 into
    // 1FFF8. It counts as a record but not as a data record.
    const Row rows[] = {
        {"two images, then a save with nothing added", Data(0, 1008) + kEnd + kEnd,
         "f: 65 records in 2 batches\n"
         "batch 1 (lines 1-64): 63 data records, 1008 bytes at 0000-03EF\n"
         "  image 1: 0000-01F7\n  image 2: 01F8-03EF\n"
         "batch 2 (line 65): 0 data records, no data\n"},
        {"images in two runs", Data(0x1000, 504) + Data(0, 504) + kEnd,
         "f: 65 records in 1 batch\n"
         "batch 1 (lines 1-65): 64 data records, 1008 bytes at 0000-01F7, 1000-11F7\n"
         "  image 1: 0000-01F7\n  image 2: 1000-11F7\n"},
        {"a text image", Data(0, 8192) + kEnd,
         "f: 513 records in 1 batch\n"
         "batch 1 (lines 1-513): 512 data records, 8192 bytes at 0000-1FFF\n"
         "  a text image of 8192 bytes, not whole images of 504 bytes\n"},
        {"a text image at 0010, as --address puts it", Data(0x10, 8192) + kEnd,
         "f: 513 records in 1 batch\n"
         "batch 1 (lines 1-513): 512 data records, 8192 bytes at 0010-200F\n"
         "  a text image of 8192 bytes, not whole images of 504 bytes\n"},
        {"images at an odd address", Data(0x1235, 1008) + kEnd,
         "f: 64 records in 1 batch\n"
         "batch 1 (lines 1-64): 63 data records, 1008 bytes at 1235-1624\n"
         "  image 1: 1235-142C\n  image 2: 142D-1624\n"},
        {"an image at the top of 64 KiB", Data(0xFE08, 504) + kEnd,
         "f: 33 records in 1 batch\n"
         "batch 1 (lines 1-33): 32 data records, 504 bytes at FE08-FFFF\n  image 1: FE08-FFFF\n"},
        {"one byte past an image", Data(0, 505) + kEnd,
         "f: 33 records in 1 batch\n"
         "batch 1 (lines 1-33): 32 data records, 505 bytes at 0000-01F8\n  not whole images of 504 bytes\n"},
        {"above 64 KiB", ":020000040001F9\n" + Data(0xFFF8, 8) + kEnd,
         "f: 3 records in 1 batch\n"
         "batch 1 (lines 1-3): 1 data record, 8 bytes at 1FFF8-1FFFF\n  not whole images of 504 bytes\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DescribeHexFile("f", ReadHex(row.text)), row.description);
    }
}

TEST(BatchesWarning, WarnsOfEveryBatchAfterTheFirst) {
    // One batch gives no warning, whether or not it holds data.
    EXPECT_EQ(BatchesWarning("f", ReadHex(Data(0, 504) + kEnd)), "");
    EXPECT_EQ(BatchesWarning("f", ReadHex(kEnd)), "");
    const std::string several =
        " batches, each ended by an end-of-file record: a programmer or tool that stops at the first end-of-file "
        "record, as many do, takes batch 1 alone and drops the later ones; give each batch a listing of its own\n";
    EXPECT_EQ(BatchesWarning("f", ReadHex(Data(0, 504) + kEnd + Data(0, 504) + kEnd)), "f: warning: 2" + several);
    // Batches are counted by their end-of-file records, so three empty ones still count as 3.
    EXPECT_EQ(BatchesWarning("dir/a b.hex", ReadHex(kEnd + kEnd + kEnd)), "dir/a b.hex: warning: 3" + several);
}

}  // namespace
}  // namespace tavrik
