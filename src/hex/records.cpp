#include "hex/records.h"

#include "toolkit/runtime.h"

namespace tavrik {

void BeginRecord(Unit7& u) {
    u.CheckSum = u.CheckSum - u.AddrLow - u.AddrHigh;
    u.AddrLowHex = IntToHex(u.AddrLow, 2);
    u.AddrHighHex = IntToHex(u.AddrHigh, 2);
}

void MarkShortRecord(Unit7& u) {
    u.RecLenText = std::string(kShortRecordMark);
    u.CheckSum = u.CheckSum + (kRecordBytes - kShortRecordBytes);  // the negated count of 8 bytes, not 16
}

std::string FinishRecord(Unit7& u, std::string_view t) {
    // Within 0..65535, OR-ing 0xFF00 into the low half and taking 0xFF00 away
    // leaves exactly CheckSum modulo 256.
    const auto value = static_cast<std::uint32_t>(u.CheckSum);
    u.CheckSum = static_cast<std::int32_t>((value & 0xFFFF0000u) | ((value & 0xFFFFu) | 0xFF00u)) - 0xFF00;
    u.CheckSumHex = IntToHex(u.CheckSum, 2);
    std::string line;
    line.reserve(t.size() + 8 + u.DataHex.size());
    line.append(t).append(u.AddrHighHex).append(u.AddrLowHex).append(kDataRecordType).append(u.DataHex);
    line.append(u.CheckSumHex);
    return line;
}

}  // namespace tavrik
