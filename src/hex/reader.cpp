/*
 * Parses Intel HEX text into batches of merged data segments, stopping at the first fault.
 * HexReader splits the text into lines, ParseRecord checks each line's digits, count and checksum,
 * and Take acts on the record's type. Data goes to the open BatchBuilder at the current base
 * address plus the record's own. An end-of-file record closes the builder, which sorts and joins
 * its pieces, and the next record opens a new one with the base back at 0.
 */
#include "hex/reader.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <span>

#include "hex/format.h"

namespace tavrik {

EHexError::EHexError(int line, const std::string& what)
    : Exception("line " + std::to_string(line) + ": " + what), line_(line) {}

std::size_t HexBatch::DataBytes() const {
    std::size_t total = 0;
    for (const HexSegment& segment : Segments) total += segment.Bytes.size();
    return total;
}

namespace {

constexpr std::size_t kHeaderBytes = kRecordHeadBytes;
constexpr std::size_t kMaxDataBytes = 0xFF;
// Count, two address bytes, type and checksum: 5 bytes, 10 digits.
constexpr std::size_t kMinDigits = 2 * (kHeaderBytes + 1);
constexpr std::size_t kExtendedAddressBytes = 2;
constexpr std::size_t kStartAddressBytes = 4;
constexpr int kSegmentShift = 4;  // a type 02 value is a paragraph number
constexpr int kLinearShift = 16;

std::string DataBytesText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " data byte" : " data bytes");
}

// The -1 is what CheckDigits looks for; ByteAt combines values without testing for it, so it needs
// digits that have been checked.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Control characters and bytes of other encodings are named by value: quoted
// they would be invisible or garbled in the error box.
std::string CharacterName(char c) {
    // As a plain char a byte from 0x80 up may be negative, which would upset the range test and
    // the hex text.
    const auto byte = static_cast<unsigned char>(c);
    // Read strips a carriage return only before a line feed, so one inside a line, or ending a
    // last line that has no line feed, arrives here.
    if (c == '\r') return "a carriage return (0D)";
    if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
    return "byte " + HexDigits(byte, 2);
}

// index counts bytes, not characters, and digits starts after the record mark.
std::uint8_t ByteAt(std::string_view digits, std::size_t index) {
    return static_cast<std::uint8_t>(DigitValue(digits[2 * index]) << 4 | DigitValue(digits[2 * index + 1]));
}

// One line's record, its checksum already verified.
struct Record {
    int Line = 0;
    // Sized for the largest count, 255. Only the head and the data are filled in; what follows
    // them stays zero.
    std::array<std::uint8_t, kHeaderBytes + kMaxDataBytes + 1> Bytes{};

    std::size_t Count() const { return Bytes[0]; }
    std::uint16_t Address() const { return static_cast<std::uint16_t>(Bytes[1] << 8 | Bytes[2]); }
    std::uint8_t Type() const { return Bytes[3]; }
    // A view into this record, valid only as long as the record is; BatchBuilder copies the bytes
    // out.
    std::span<const std::uint8_t> Data() const { return {Bytes.data() + kHeaderBytes, Count()}; }
    // High byte first. It needs two data bytes, so CheckShape must have confirmed the count
    // before.
    std::uint64_t DataWord() const { return static_cast<std::uint64_t>(Data()[0]) << 8 | Data()[1]; }
};

// The order matters: the empty test guards front(), and the digit test lets the later counts speak
// of digits alone. Columns count from 1 with the mark as column 1, so in ":0G" the G is at column
// 3.
void CheckDigits(int line, std::string_view text) {
    if (text.empty()) throw EHexError(line, "is empty, every line must hold one record");
    if (text.front() != kRecordMark) throw EHexError(line, "does not begin with the record mark \":\"");
    for (std::size_t i = 1; i < text.size(); ++i)
        if (DigitValue(text[i]) < 0)
            throw EHexError(line,
                            CharacterName(text[i]) + " at column " + std::to_string(i + 1) + " is not a hex digit");
    const std::size_t digits = text.size() - 1;
    if (digits % 2 != 0)
        throw EHexError(line, "has an odd number of hex digits (" + std::to_string(digits) + "), each byte needs two");
    if (digits < kMinDigits)
        throw EHexError(line, "has " + std::to_string(digits) + " hex digits, a record needs at least " +
                                  std::to_string(kMinDigits));
}

Record ParseRecord(int line, std::string_view text) {
    CheckDigits(line, text);
    const std::string_view digits = text.substr(1);
    const std::size_t count = ByteAt(digits, 0);
    // CheckDigits guarantees at least 5 bytes, so this cannot wrap. A full record has 42 digits,
    // or 21 bytes, and 21 - 4 - 1 = 16 of data.
    const std::size_t holds = digits.size() / 2 - kHeaderBytes - 1;
    // Once count agrees with the line, the loop below stays within both the digits and Bytes.
    if (count != holds)
        throw EHexError(line,
                        "the byte count says " + DataBytesText(count) + ", the line holds " + std::to_string(holds));
    Record record;
    record.Line = line;
    unsigned sum = 0;
    for (std::size_t i = 0; i < kHeaderBytes + count; ++i) {
        record.Bytes[i] = ByteAt(digits, i);
        sum += record.Bytes[i];
    }
    const std::uint8_t checksum = ByteAt(digits, kHeaderBytes + count);
    // The cast turns 0x100 into 00 when the sum is already a multiple of 256. For the end-of-file
    // record the sum is 1 and the checksum needed is FF.
    const auto needed = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
    if (checksum != needed)
        throw EHexError(line,
                        "checksum is " + HexDigits(checksum, 2) + ", the record's bytes need " + HexDigits(needed, 2));
    return record;
}

std::string KindName(std::uint8_t type) {
    switch (type) {
    case kEndOfFileType: return "an end-of-file record";
    case kExtendedSegmentType: return "an extended segment address record";
    case kStartSegmentType: return "a start segment address record";
    case kExtendedLinearType: return "an extended linear address record";
    case kStartLinearType: return "a start linear address record";
    default: return "a record";
    }
}

void CheckShape(const Record& record, std::size_t count, bool addressFieldZero) {
    const std::string kind = KindName(record.Type()) + " (type " + HexDigits(record.Type(), 2) + ")";
    if (record.Count() != count)
        throw EHexError(record.Line, kind + " must hold " + DataBytesText(count) + ", this one holds " +
                                         std::to_string(record.Count()));
    if (addressFieldZero && record.Address() != 0)
        throw EHexError(record.Line,
                        kind + " must have the address field 0000, this one has " + AddressText(record.Address()));
}

// The records of one batch: data kept in file order until the batch closes, and
// the addresses taken so far as merged runs, so that an overlap is caught at the
// record that makes it.
class BatchBuilder {
public:
    explicit BatchBuilder(int firstLine) { batch_.FirstLine = firstLine; }

    // An empty record is counted but takes no addresses. The addresses are taken before the piece
    // is stored, because ReportOverlap searches pieces_ and would otherwise have the new piece
    // among its candidates.
    void AddData(int line, std::uint64_t start, std::span<const std::uint8_t> data) {
        ++batch_.DataRecords;
        if (data.empty()) return;
        const std::uint64_t end = start + data.size();
        TakeAddresses(line, start, end);
        pieces_.push_back({start, end, bytes_.size(), line});
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }

    // Pieces never overlap, so no two starts are equal and sorting by start alone settles the
    // order. Records of 16 bytes at 0010 and then 0000 become one segment from 0000 to 000F and on
    // to 001F. The batch is moved out, so the builder is finished after this call.
    HexBatch Close(int lastLine) {
        std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.Start < b.Start; });
        for (const Piece& piece : pieces_) {
            // Without overlaps, a start that differs from the previous end means a gap, which
            // begins a new segment.
            if (batch_.Segments.empty() || batch_.Segments.back().End() != piece.Start)
                batch_.Segments.push_back({static_cast<std::uint32_t>(piece.Start), {}});
            const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(piece.Offset);
            auto& out = batch_.Segments.back().Bytes;
            out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(piece.End - piece.Start));
        }
        batch_.LastLine = lastLine;
        return std::move(batch_);
    }

private:
    struct Piece {
        std::uint64_t Start;
        std::uint64_t End;
        std::size_t Offset;  // into bytes_
        int Line;
    };

    // The runs in taken_ are disjoint and do not touch, so only the two neighbours of start can
    // collide with the new range. A run that begins exactly at start counts as the previous one,
    // as upper_bound skips past it.
    void TakeAddresses(int line, std::uint64_t start, std::uint64_t end) {
        auto next = taken_.upper_bound(start);
        const bool hitsNext = next != taken_.end() && next->first < end;
        const bool hitsPrevious = next != taken_.begin() && std::prev(next)->second > start;
        if (hitsNext || hitsPrevious) ReportOverlap(line, start, end);
        std::uint64_t runEnd = end;
        // Joining the following run first lets the new range close a gap: with 0000-000F and
        // 0020-002F taken, adding 0010-001F leaves one run. erase returns the run after, so
        // std::prev still finds the one before.
        if (next != taken_.end() && next->first == end) {
            runEnd = next->second;
            next = taken_.erase(next);
        }
        if (next != taken_.begin() && std::prev(next)->second == start)
            std::prev(next)->second = runEnd;
        else
            taken_.emplace_hint(next, start, runEnd);
    }

    // taken_ has lost the line numbers by merging, so the pieces are searched instead. They cover
    // the same addresses, so a match exists; the earliest in file order is named.
    [[noreturn]] void ReportOverlap(int line, std::uint64_t start, std::uint64_t end) const {
        const auto earlier = std::find_if(pieces_.begin(), pieces_.end(),
                                          [&](const Piece& p) { return p.Start < end && start < p.End; });
        throw EHexError(line, "addresses " + RangeText(start, end) + " overlap those of line " +
                                  std::to_string(earlier->Line) + " (" + RangeText(earlier->Start, earlier->End) + ")");
    }

    HexBatch batch_;
    std::vector<Piece> pieces_;
    // Data in file order; each piece's Offset and length find its part again after sorting.
    std::vector<std::uint8_t> bytes_;
    std::map<std::uint64_t, std::uint64_t> taken_;  // start to end of each run of taken addresses
};

// No bytes, or nothing but LF and CR LF.
bool HoldsOnlyLineBreaks(std::string_view text) {
    // A carriage return without a line feed after it counts as content, so ParseRecord gets to
    // report it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else if (text[i] != '\n')
            return false;
    }
    return true;
}

// Good for one Read: the result is moved out at the end, and line numbers, base and open batch
// belong to a single text.
class HexReader {
public:
    HexFile Read(std::string_view text) {
        int line = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t lineFeed = text.find('\n', pos);
            const bool broken = lineFeed != std::string_view::npos;
            std::string_view content = text.substr(pos, broken ? lineFeed - pos : std::string_view::npos);
            // A break at the very end of the text ends the loop, so it does not count as a
            // further, empty line.
            pos = broken ? lineFeed + 1 : text.size();
            if (broken && content.ends_with('\r')) content.remove_suffix(1);
            Take(ParseRecord(++line, content));
        }
        // A batch still open here has had records but no end-of-file record; the fault is given to
        // the last line.
        if (batch_)
            throw EHexError(line,
                            "the file ends without an end-of-file record (" + std::string(kEndOfFileRecord) + ")");
        return std::move(file_);
    }

private:
    void Take(const Record& record) {
        // Opened by a record rather than right after the previous end, so that a file's last
        // end-of-file record leaves no batch open. Resetting the base keeps one batch's extended
        // address from shifting the next.
        if (!batch_) {
            batch_.emplace(record.Line);
            base_ = 0;
        }
        ++file_.Records;
        switch (record.Type()) {
        case kDataType: TakeData(record); break;
        case kEndOfFileType:
            // The address field of an end-of-file record is not checked, so it may be other than
            // 0000.
            CheckShape(record, 0, false);
            file_.Batches.push_back(batch_->Close(record.Line));
            batch_.reset();
            break;
        case kExtendedSegmentType:
            // The shape is checked before DataWord reads two bytes. A value of 1000 gives base
            // 0x10000 here; in a type 04 record 0001 does.
            CheckShape(record, kExtendedAddressBytes, true);
            base_ = record.DataWord() << kSegmentShift;
            break;
        case kExtendedLinearType:
            CheckShape(record, kExtendedAddressBytes, true);
            base_ = record.DataWord() << kLinearShift;
            break;
        case kStartSegmentType:
        // Nothing is stored: the record counts in Records and leaves the base as it is.
        case kStartLinearType: CheckShape(record, kStartAddressBytes, true); break;
        default:
            throw EHexError(record.Line,
                            "unknown record type " + HexDigits(record.Type(), 2) + " (types 00 to 05 are known)");
        }
    }

    // Real devices wrap, or not, in different ways: data that would is refused.
    void TakeData(const Record& record) {
        const std::uint64_t start = base_ + record.Address();
        // The limit is on the 16-bit field, not the full address: 16 bytes at FFF0 end exactly at
        // 0x10000 and pass, 16 at FFF8 do not.
        if (record.Address() + record.Count() > kAddressSpace)
            throw EHexError(record.Line, DataBytesText(record.Count()) + " from " + AddressText(start) + " run past " +
                                             AddressText(base_ + kAddressSpace - 1) +
                                             ", the end of the record's 64 KiB segment");
        batch_->AddData(record.Line, start, record.Data());
    }

    HexFile file_;
    std::optional<BatchBuilder> batch_;  // open from a batch's first record to its end-of-file record
    // Added to a data record's address; at most 0xFFFF0000, so a start always fits the 32 bits of
    // HexSegment::Start.
    std::uint64_t base_ = 0;
};

}  // namespace

HexFile ReadHex(std::string_view text) {
    // Without this test, empty text would return a file with no batches, and blank lines would be
    // reported as an empty record line.
    if (HoldsOnlyLineBreaks(text)) throw EHexError(1, "the file holds no records");
    return HexReader().Read(text);
}

}  // namespace tavrik
