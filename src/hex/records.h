#pragma once

#include <string>
#include <string_view>

#include "hex/format.h"
#include "state/unit7.h"

namespace tavrik {

// Intel HEX data records, built in the state variables one byte at a time.
// Begins a record at the current address.
void BeginRecord(Unit7& u);
// Places data byte b (0..255) and advances the address counter.
void PlaceDataByte(Unit7& u, int b);
// Makes the record being built an 8-byte record.
void MarkShortRecord(Unit7& u);
// Returns the record's line; t is the record mark and byte count.
std::string FinishRecord(Unit7& u, std::string_view t);

}  // namespace tavrik
