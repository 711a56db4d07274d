#include "bitmap/bank_packing.h"

#include <algorithm>
#include <array>

#include "bitmap/bit_text.h"
#include "display/geometry.h"
#include "hex/records.h"
#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace tavrik {

static_assert(kBankBufPlaces >= kDisplayColumns, "a bank's column bytes fit the bank buffer");
static_assert(kImageBufPlaces >= kDisplayImageBytes, "an image's bytes fit the image buffer");

namespace {

// The read character as a number, as StrToInt takes it; a lone digit, by far
// the most common case, without building a text for it.
int BitValue(std::u32string_view read) {
    if (read.size() == 1 && read[0] >= U'0' && read[0] <= U'9') return static_cast<int>(read[0] - U'0');
    return StrToInt(ToUtf8(read));
}

// Reads the bit rows as the selection would, one character at position TextPos
// of the first line, where that line is deleted after its row. While every read
// is a digit the rows are read where they stand and deleted together at the
// end: moving the rest of the text up 48 times was most of ADD's time. At the
// first other character the rows read so far are deleted, and reading goes on
// through the selection, so a failure leaves the pane exactly as row by row.
class BitRows {
public:
    explicit BitRows(TRichEdit& pane) : pane_(pane) {}

    // The character read, valid until the pane changes.
    std::u32string_view Read(int textPos) {
        if (direct_) {
            const std::u32string_view text = pane_.Text();
            const std::size_t at = rowStart_ + static_cast<std::size_t>(textPos);
            if (at < text.size() && text[at] >= U'0' && text[at] <= U'9') {
                lastRead_ = textPos;
                return text.substr(at, 1);
            }
            pane_.DeleteFirstLines(rowsRead_);
            direct_ = false;
        }
        pane_.SetSelStart(textPos);
        pane_.SetSelLength(1);
        return pane_.SelText();
    }

    // The row where it stands when each of its 84 reads is a digit, for them
    // to be read at once; nothing otherwise, for them to be read one by one.
    const char32_t* DigitRow() {
        if (!direct_) return nullptr;
        const std::u32string_view text = pane_.Text();
        if (rowStart_ + kBitTextLineLength > text.size()) return nullptr;
        const char32_t* row = text.data() + rowStart_;
        for (int at = 0; at < kBitTextLineLength; at += 2)
            if (row[at] < U'0' || row[at] > U'9') return nullptr;
        lastRead_ = kBitTextLineLength - 2;
        digitRow_ = true;
        return row;
    }

    // A bank's eight rows when each is a row of digits, for the bank to be
    // read at once; false, with nothing read, otherwise.
    bool DigitBank(std::array<const char32_t*, kBankRows>& bank) {
        const std::size_t start = rowStart_;
        const int read = rowsRead_;
        for (const char32_t*& row : bank) {
            row = DigitRow();
            if (row == nullptr) {
                rowStart_ = start;
                rowsRead_ = read;
                return false;
            }
            RowDone();
        }
        return true;
    }

    void RowDone() {
        if (!direct_) {
            pane_.DeleteLine(0);
            return;
        }
        const std::u32string_view text = pane_.Text();
        // A row of digits has no break before its end, where a bit text line's stands.
        const std::size_t end = rowStart_ + kBitTextLineLength;
        const bool breakAtEnd = digitRow_ && text.substr(std::min(end, text.size())).starts_with(kLineBreak);
        digitRow_ = false;
        const std::size_t lineBreak = breakAtEnd ? end : text.find(kLineBreak, rowStart_);
        rowStart_ = lineBreak == std::u32string::npos ? text.size() : lineBreak + kLineBreak.size();
        ++rowsRead_;
    }

    // The deletions and the selection that reading row by row leaves.
    void Finish() {
        if (!direct_) return;
        pane_.DeleteBefore(rowStart_);  // the rows read, each up to its break
        pane_.SetSelStart(lastRead_);
    }

private:
    static constexpr std::u32string_view kLineBreak = U"\r\n";
    TRichEdit& pane_;
    bool direct_ = true;
    std::size_t rowStart_ = 0;
    int rowsRead_ = 0;
    int lastRead_ = 0;
    bool digitRow_ = false;
};

}  // namespace

void BeginAdd(Unit7& u) {
    u.RecLenText = std::string(kFullRecordMark);
    u.BankNo = 0;
    u.SpaceRun = 0;
    u.CheckSum = kCheckSumStart;
    u.RecordFill = 0;
    u.RecordNo = 0;
    // A line refused by a full listing pane leaves its digits here; no record of
    // this ADD may carry them.
    u.DataHex.clear();
}

void PackBanks(Unit7& u, TRichEdit& source) {
    BitRows rows(source);
    while (u.BankNo != kDisplayBanks) {
        u.TextPos = 0;
        u.ColumnNo = 0;
        u.BitRowNo = 0;
        u.BankNo = u.BankNo + 1;
        while (u.ColumnNo != kDisplayColumns) {
            u.ColumnNo = u.ColumnNo + 1;
            u.BankBuf[Place(u.ColumnNo)] = 0;
        }
        u.ColumnNo = 0;

        // As the rows one by one below would leave it, but a column byte at a time.
        static_assert(kBankRows == 8);
        if (std::array<const char32_t*, kBankRows> bank{}; rows.DigitBank(bank)) {
            for (int column = 1; column <= kDisplayColumns; ++column) {
                const std::size_t at = std::size_t{2} * Place(column - 1);
                const auto bit = [&](std::size_t row) { return static_cast<unsigned>(bank[row][at] != U'1') << row; };
                u.BankBuf[Place(column)] =
                    static_cast<std::uint8_t>(bit(0) | bit(1) | bit(2) | bit(3) | bit(4) | bit(5) | bit(6) | bit(7));
            }
            u.BitRowNo = kBankRows;
        }
        while (u.BitRowNo != kBankRows) {
            u.BitRowNo = u.BitRowNo + 1;
            // As the reads one by one below would leave it, but in one pass.
            if (const char32_t* row = rows.DigitRow()) {
                const auto bit = static_cast<std::uint8_t>(1 << (u.BitRowNo - 1));
                for (int column = 1; column <= kDisplayColumns; ++column) {
                    // Without a branch: the bits of a picture are as good as random to a predictor.
                    const auto set = static_cast<std::uint8_t>(row[std::size_t{2} * Place(column - 1)] != U'1');
                    u.BankBuf[Place(column)] |= static_cast<std::uint8_t>(bit * set);
                }
                u.ColumnNo = kDisplayColumns;
                u.TextPos = kBitTextLineLength;
            }
            while (u.TextPos != kBitTextLineLength) {
                u.ColumnNo = u.ColumnNo + 1;
                const std::u32string_view read = rows.Read(u.TextPos);
                u.TextPos = u.TextPos + 1;
                // Converted only now: a character that is no digit fails with
                // TextPos already past it.
                if (BitValue(read) != 1)
                    u.BankBuf[Place(u.ColumnNo)] =
                        static_cast<std::uint8_t>(u.BankBuf[Place(u.ColumnNo)] + (1 << (u.BitRowNo - 1)));
                u.TextPos = u.TextPos + 1;
            }
            rows.RowDone();
            u.TextPos = 0;
            u.ColumnNo = 0;
        }

        while (u.ColumnNo != kDisplayColumns) {
            u.ColumnNo = u.ColumnNo + 1;
            u.RecordNo = u.RecordNo + 1;
            u.ImageBuf[Place(u.RecordNo)] = u.BankBuf[Place(u.ColumnNo)];
        }
    }
    rows.Finish();
}

}  // namespace tavrik
