#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/errors.h"

namespace tavrik {

// A file that is not well-formed Intel HEX. The message names the line (counted
// from 1) and what is wrong with it, e.g. "line 7: checksum is 3F, the record's
// bytes need 40".
class EHexError : public Exception {
public:
    EHexError(int line, const std::string& what);
    int Line() const { return line_; }

private:
    int line_;
};

// A run of data at consecutive addresses within one batch.
struct HexSegment {
    std::uint32_t Start = 0;  // address of the first byte
    std::vector<std::uint8_t> Bytes;
    // One past the last byte; 64 bits, as data may end at the top of the 32-bit space.
    std::uint64_t End() const { return Start + static_cast<std::uint64_t>(Bytes.size()); }
};

// The records up to and including an end-of-file record. The image listing gets
// a new end-of-file record at every SAVE and later images follow it, so one file
// can hold several batches, each starting again from address 0.
struct HexBatch {
    int FirstLine = 0;
    int LastLine = 0;                  // the end-of-file record's line
    int DataRecords = 0;               // type 00 records, empty ones too
    std::vector<HexSegment> Segments;  // by address, neither touching nor overlapping
    std::size_t DataBytes() const;
};

struct HexFile {
    int Records = 0;  // of every type, in all batches
    std::vector<HexBatch> Batches;
};

// Reads a whole Intel HEX text. Lines end with CR LF or LF. Record types 00 to 05
// are understood (02 and 04 move the base of later data addresses, 03 and 05
// carry a start address, which is checked and not kept); any fault raises
// EHexError for the first line at fault: no record mark, a character that is not
// a hex digit, an odd number of digits, a line too short for a record, a byte
// count that disagrees with the line, a wrong checksum, an unknown record type,
// a malformed address or end-of-file record, a record that runs past its 64 KiB
// segment, data at an address that an earlier record of the same batch holds,
// an empty line, or a file that does not end with an end-of-file record.
HexFile ReadHex(std::string_view text);

}  // namespace tavrik
