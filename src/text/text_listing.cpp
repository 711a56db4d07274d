#include "text/text_listing.h"

#include "hex/records.h"
#include "text/display_codes.h"

namespace tavrik {

namespace {

void ResetTextScan(Unit7& u) {
    u.SpaceRun = 0;
    u.CheckSum = kCheckSumStart;
    u.RecordFill = 0;
    u.AddrLow = 0;
    u.AddrHigh = 0;
    u.RecordNo = 0;
    u.TextPos = 0;
    u.DataHex.clear();
}

}  // namespace

void BuildTextListing(Unit7& u, TRichEdit& source, TRichEdit& listing) {
    // The listing's size is known: grown line by line, it was copied over and
    // over into fresh memory, the dearest part of a text SAVE.
    constexpr std::size_t kLineBreak = 2;
    constexpr std::size_t kListingLength =
        kTextRecords * (kFullRecordTextLength + kLineBreak) + kEndOfFileRecord.size() + kLineBreak;
    listing.Clear();
    listing.Reserve(kListingLength);
    ResetTextScan(u);
    do {
        u.RecordNo = u.RecordNo + 1;
        BeginRecord(u);
        do {
            PlaceDataByte(u, NextDisplayCode(u, source));
            u.RecordFill = u.RecordFill + 1;
        } while (u.RecordFill != kRecordBytes);
        listing.AddLine(FinishRecord(u, kFullRecordMark));
        u.DataHex.clear();
        u.RecordFill = 0;
        u.CheckSum = kCheckSumStart;
    } while (u.RecordNo != kTextRecords);
    listing.AddLine(kEndOfFileRecord);
}

void SaveTextListing(Unit7& u, TRichEdit& source, TRichEdit& listing, const std::string& fileName) {
    BuildTextListing(u, source, listing);
    listing.SaveToFile(fileName);
    ResetTextScan(u);
}

}  // namespace tavrik
