/*
 * Moves a whole listing to higher addresses by rewriting it line by line. ListingAt first parses
 * the text to validate it and to find how far its data reaches, and refuses the move before any
 * line is formed. Each line then is either copied, if it is the end-of-file record, or taken apart
 * and rebuilt through the record steps in a Unit7 that serves as scratch state. The line's own
 * break is put back after it.
 */
#include "hex/listing_address.h"

#include <algorithm>
#include <charconv>

#include "hex/format.h"
#include "hex/reader.h"
#include "hex/records.h"
#include "state/unit7.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

// The byte whose two digits begin at `at`; the line has been read strictly already.
int ByteAt(std::string_view line, std::size_t at) {
    int value = 0;
    std::from_chars(line.data() + at, line.data() + at + 2, value, 16);
    return value;
}

// One past the highest address the listing's data reaches.
std::uint64_t DataEnd(const HexFile& file) {
    // Segments are in address order, so the last one ends highest within its batch; batches can
    // cover the same addresses, hence the maximum over them. Without data the result is 0.
    std::uint64_t end = 0;
    for (const HexBatch& batch : file.Batches)
        if (!batch.Segments.empty()) end = std::max(end, batch.Segments.back().End());
    return end;
}

// Digit pairs stand at fixed places: count at 1, address at 3 and 5, type at 7, data from 9.
std::string MovedRecord(Unit7& u, std::string_view line, int number, std::uint32_t offset) {
    const int count = ByteAt(line, 1);
    const int type = ByteAt(line, 7);
    if (type != kDataType || (count != kRecordBytes && count != kShortRecordBytes))
        throw Exception("line " + std::to_string(number) +
                        ": only data records of 16 or 8 bytes and end-of-file records can be moved");
    // The sum stays within four digits because ListingAt has already checked the highest end of
    // data plus offset.
    const std::uint32_t address = offset + static_cast<std::uint32_t>(ByteAt(line, 3) << 8 | ByteAt(line, 5));
    u.AddrHigh = static_cast<std::int32_t>(address >> 8);
    u.AddrLow = static_cast<std::int32_t>(address & 0xFF);
    u.CheckSum = kCheckSumStart;
    u.DataHex.clear();
    // This must follow the address and checksum setup and precede the data: it takes the address
    // into the checksum and keeps its text before PlaceDataByte advances the counter.
    BeginRecord(u);
    for (int i = 0; i < count; ++i) PlaceDataByte(u, ByteAt(line, 9 + 2 * static_cast<std::size_t>(i)));
    // The starting checksum assumes 16 bytes, so a short record needs its correction before
    // FinishRecord. Eight zero bytes at 0100 give 65520 - 1 + 8 = 0xFFF7, hence checksum F7.
    if (count == kShortRecordBytes) MarkShortRecord(u);
    return FinishRecord(u, count == kRecordBytes ? std::string_view(kFullRecordMark) : kShortRecordMark);
}

}  // namespace

void RefuseBeyondAddressSpace(std::uint64_t start, std::uint64_t bytes) {
    if (start + bytes <= static_cast<std::uint64_t>(kAddressSpace)) return;
    std::string message = "The listing's " + std::to_string(bytes) + " bytes from " + AddressText(start) +
                          " would need addresses " + RangeText(start, start + bytes) + ", past the 64 KiB (" +
                          RangeText(0, kAddressSpace) + ") that a record's address reaches";
    // More than 64 KiB fits at no start, and the subtraction would wrap. For 504 bytes the highest
    // start is FE08.
    if (bytes <= static_cast<std::uint64_t>(kAddressSpace))
        message += ": " + AddressText(kAddressSpace - bytes) + " is the highest start that fits";
    throw Exception(message);
}

std::string ListingAt(std::string_view listing, std::uint32_t offset) {
    // The strict read must come first: MovedRecord indexes into the line without checking its
    // length or digits.
    RefuseBeyondAddressSpace(offset, DataEnd(ReadHex(listing)));
    Unit7 u;
    std::string out;
    out.reserve(listing.size());
    int number = 0;
    for (std::size_t at = 0; at < listing.size();) {
        const std::size_t newline = listing.find('\n', at);
        const std::size_t next = newline == std::string_view::npos ? listing.size() : newline + 1;
        std::string_view line = listing.substr(at, next - at);
        std::string_view end;
        // The break is cut off so that the line can be compared and parsed, and kept so that mixed
        // line ends survive. A last line without a break has a cut of 0.
        const std::size_t cut = line.ends_with("\r\n") ? 2 : line.ends_with('\n') ? 1 : 0;
        end = line.substr(line.size() - cut);
        line.remove_suffix(cut);
        ++number;
        out.append(line == kEndOfFileRecord ? std::string(line) : MovedRecord(u, line, number, offset)).append(end);
        at = next;
    }
    return out;
}

}  // namespace tavrik
