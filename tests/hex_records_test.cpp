/*
 * Checks the hex lines that a Unit7 builds byte by byte. Record clears the fields of the last
 * line, begins a record, places the bytes and finishes it, while the address in the Unit7 carries
 * over to the next record. The lines are compared with fixed texts and with a checksum added up
 * separately.
 */
#include "hex/records.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavrik {
namespace {

// One record as its callers build it, from the idle state.
std::string Record(Unit7& u, const std::vector<int>& bytes, bool shortRecord) {
    // The address is not reset here, so a second call goes on where the first stopped.
    u.CheckSum = kCheckSumStart;
    u.DataHex.clear();
    u.RecLenText = std::string(kFullRecordMark);
    BeginRecord(u);
    for (int b : bytes) PlaceDataByte(u, b);
    if (shortRecord) MarkShortRecord(u);
    return FinishRecord(u, u.RecLenText);
}

// The Intel HEX checksum worked out independently from the line's own bytes.
bool ChecksumAddsUpToZero(const std::string& line) {
    int sum = 0;
    // Skips the colon and reads two digits at a time, the checksum included, so a good line adds
    // up to a multiple of 256: for the 8 zeros at 01F0, 08 + 01 + F0 + 07 = 100 in hex.
    for (std::size_t i = 1; i + 1 < line.size(); i += 2) sum += std::stoi(line.substr(i, 2), nullptr, 16);
    return sum % 256 == 0;
}

TEST(Records, FormLinesWithAddressTypeDataAndChecksum) {
    struct Row {
        const char* name;
        int address;
        std::vector<int> bytes;
        bool shortRecord;
        const char* line;
    };
    // Sixteen FF bytes and the count 10 add up to 1000 in hex, so the checksum has to come out as
    // 00 and not as 100.
    const Row rows[] = {
        {"16 zeros at 0000", 0x0000, std::vector<int>(16, 0x00), false, ":1000000000000000000000000000000000000000F0"},
        {"16 x FF at 0000", 0x0000, std::vector<int>(16, 0xFF), false, ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00"},
        {"8 zeros at 01F0", 0x01F0, std::vector<int>(8, 0x00), true, ":0801F000000000000000000007"},
        {"mixed bytes",
         0x1234,
         {0x0A, 0x10, 0xAB, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xFE, 0x7F, 0x80},
         false,
         ":101234000A10AB00010203040506070809FE7F80BB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Unit7 u;
        u.AddrHigh = row.address >> 8;
        u.AddrLow = row.address & 0xFF;
        const std::string line = Record(u, row.bytes, row.shortRecord);
        EXPECT_EQ(line, row.line);
        EXPECT_TRUE(ChecksumAddsUpToZero(line));
        EXPECT_EQ(u.CheckSum, std::stoi(line.substr(line.size() - 2), nullptr, 16));
    }
}

TEST(Records, TheAddressCarriesIntoTheHighByteAndTheFieldShowsTheStart) {
    Unit7 u;
    u.AddrLow = 0xF8;
    const std::string first = Record(u, std::vector<int>(16, 0x11), false);
    EXPECT_EQ(first.substr(3, 4), "00F8");
    EXPECT_TRUE(ChecksumAddsUpToZero(first));
    // F8 + 10 = 108 in hex: the low byte keeps 08 and the 1 goes into the high byte.
    EXPECT_EQ(u.AddrHigh, 1);
    EXPECT_EQ(u.AddrLow, 0x08);
    EXPECT_EQ(Record(u, std::vector<int>(16, 0x11), false).substr(3, 4), "0108");
}

}  // namespace
}  // namespace tavrik
