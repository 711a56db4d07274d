#include "bitmap/bank_packing.h"

#include "bitmap/bit_text.h"
#include "hex/records.h"
#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace tavrik {

namespace {

// The read character as a number, as StrToInt takes it; a lone digit, by far
// the most common case, without building a text for it.
int BitValue(std::u32string_view read) {
    if (read.size() == 1 && read[0] >= U'0' && read[0] <= U'9') return static_cast<int>(read[0] - U'0');
    return StrToInt(ToUtf8(read));
}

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
    while (u.BankNo != kBanks) {
        u.TextPos = 0;
        u.ColumnNo = 0;
        u.BitRowNo = 0;
        u.BankNo = u.BankNo + 1;
        while (u.ColumnNo != kBankColumns) {
            u.ColumnNo = u.ColumnNo + 1;
            u.BankBuf[u.ColumnNo] = 0;
        }
        u.ColumnNo = 0;

        while (u.BitRowNo != kBankBitRows) {
            u.BitRowNo = u.BitRowNo + 1;
            while (u.TextPos != kBitTextLineLength) {
                u.ColumnNo = u.ColumnNo + 1;
                source.SetSelStart(u.TextPos);
                u.TextPos = u.TextPos + 1;
                source.SetSelLength(1);
                if (BitValue(source.SelText()) != 1)
                    u.BankBuf[u.ColumnNo] = static_cast<std::uint8_t>(u.BankBuf[u.ColumnNo] + (1 << (u.BitRowNo - 1)));
                u.TextPos = u.TextPos + 1;
            }
            source.DeleteLine(0);
            u.TextPos = 0;
            u.ColumnNo = 0;
        }

        while (u.ColumnNo != kBankColumns) {
            u.ColumnNo = u.ColumnNo + 1;
            u.RecordNo = u.RecordNo + 1;
            u.ImageBuf[u.RecordNo] = u.BankBuf[u.ColumnNo];
        }
    }
}

}  // namespace tavrik
