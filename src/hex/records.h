#pragma once

#include <string>
#include <string_view>

#include "hex/format.h"
#include "state/unit7.h"
#include "toolkit/runtime.h"

namespace tavrik {

// Intel HEX data records, built in the state variables one byte at a time.
// Begins a record at the current address.
void BeginRecord(Unit7& u);
// Places data byte b (0..255) and advances the address counter. Inline: it
// runs for every byte listed.
inline void PlaceDataByte(Unit7& u, int b) {
    u.AddrLow = u.AddrLow + 1;
    if (u.AddrLow == 256) {
        u.AddrLow = 0;
        u.AddrHigh = u.AddrHigh + 1;
    }
    u.CheckSum = u.CheckSum - b;
    // Data bytes are 0 to 255: always exactly two digits.
    u.DataHex.push_back(HexDigit(static_cast<unsigned>(b) >> 4));
    u.DataHex.push_back(HexDigit(static_cast<unsigned>(b)));
}
// Makes the record being built an 8-byte record.
void MarkShortRecord(Unit7& u);
// Returns the record's line; t is the record mark and byte count.
std::string FinishRecord(Unit7& u, std::string_view t);

}  // namespace tavrik
