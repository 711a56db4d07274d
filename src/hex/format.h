#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/runtime.h"

namespace tavrik {

// Intel HEX as the listings are written and read. A record is a line: the record
// mark, then as hex digit pairs the byte count, the address (high byte first),
// the record type, the data and the checksum, which makes all bytes after the
// mark add up to 0 modulo 256.
inline constexpr char kRecordMark = ':';

inline constexpr std::uint8_t kDataType = 0x00;
inline constexpr std::uint8_t kEndOfFileType = 0x01;
inline constexpr std::uint8_t kExtendedSegmentType = 0x02;
inline constexpr std::uint8_t kStartSegmentType = 0x03;
inline constexpr std::uint8_t kExtendedLinearType = 0x04;
inline constexpr std::uint8_t kStartLinearType = 0x05;

inline constexpr int kRecordBytes = 16;      // data bytes of every record written
inline constexpr int kShortRecordBytes = 8;  // but of the last of an image: 504 = 31 * 16 + 8

// The text of a full data record: the mark, then the count, two address bytes,
// the type, the data and the checksum, each byte two digits.
inline constexpr int kRecordHeadBytes = 1 + 2 + 1;  // the count, the address, the type
inline constexpr int kFullRecordTextLength = 1 + 2 * (kRecordHeadBytes + kRecordBytes + 1);  // 43

// The end-of-file record: no data at address 0000, checksum FF.
inline constexpr std::string_view kEndOfFileRecord = ":00000001FF";

// 0xFFF0 is -16 modulo 256: the negated byte count of a 16-byte record, so that
// subtracting the address and data bytes leaves the record's checksum.
inline constexpr int kCheckSumStart = 65520;
static_assert(kCheckSumStart % 256 == 256 - kRecordBytes);

// The address field has four digits; no extended-address records are written.
// A record's data lies within what they address: one 64 KiB segment.
inline constexpr int kAddressDigits = 4;
inline constexpr int kAddressSpace = 1 << (4 * kAddressDigits);  // 0x10000

namespace detail {
// Hex text made at compile time from the numbers above, so that it cannot disagree with them.
template <std::size_t N>
struct Text {
    std::array<char, N> chars;
    constexpr operator std::string_view() const { return {chars.data(), N}; }
};
constexpr Text<2> HexPair(unsigned byte) { return {{HexDigit(byte >> 4), HexDigit(byte)}}; }
constexpr Text<3> RecordStart(unsigned bytes) { return {{kRecordMark, HexDigit(bytes >> 4), HexDigit(bytes)}}; }
}  // namespace detail

// The record mark and byte count that begin a record: ":10", ":08".
inline constexpr detail::Text<3> kFullRecordMark = detail::RecordStart(kRecordBytes);
inline constexpr detail::Text<3> kShortRecordMark = detail::RecordStart(kShortRecordBytes);
// The type field of a data record: "00".
inline constexpr detail::Text<2> kDataRecordType = detail::HexPair(kDataType);
static_assert(kEndOfFileRecord.substr(0, 1) == std::string_view(&kRecordMark, 1) &&
              kEndOfFileRecord.substr(7, 2) == std::string_view(detail::HexPair(kEndOfFileType)));

// An address as the listings write it, in four hex digits, and with as many as
// it needs above 64 KiB, as only foreign files have.
std::string AddressText(std::uint64_t address);

// The addresses from start up to, not including, end, shown by first and last
// byte, as a person looking at a memory map reads them ("0000-01F7").
std::string RangeText(std::uint64_t start, std::uint64_t end);

}  // namespace tavrik
