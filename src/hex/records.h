#pragma once

#include <string>
#include <string_view>

#include "app/unit7.h"

namespace tavrik {

// Intel HEX data records, built in the state variables one byte at a time.
inline constexpr std::string_view kFullRecordMark = ":10";   // 16 data bytes
inline constexpr std::string_view kShortRecordMark = ":08";  // 8 data bytes
inline constexpr std::string_view kDataRecordType = "00";
inline constexpr std::string_view kEndOfFileRecord = ":00000001FF";
// 0xFFF0 is -16 modulo 256: the negated byte count of a 16-byte record, so that
// subtracting the address and data bytes leaves the record's checksum.
inline constexpr int kCheckSumStart = 65520;
// The address field has four digits; no extended-address records are written.
inline constexpr int kAddressSpace = 0x10000;

// Begins a record at the current address.
void BeginRecord(Unit7& u);
// Places data byte b (0..255) and advances the address counter.
void PlaceDataByte(Unit7& u, int b);
// Makes the record being built an 8-byte record.
void MarkShortRecord(Unit7& u);
// Returns the record's line; t is the record mark and byte count.
std::string FinishRecord(Unit7& u, std::string_view t);

}  // namespace tavrik
