/*
 * Turns the 504 packed bytes of an image into hex records in the listing pane, and ends the
 * listing with its end-of-file record. Images added in turn go on from the address held in Unit7
 * until closing sets it back to 0. CheckImageFits has to run before ListImage, which makes no such
 * check of its own.
 */
#include "bitmap/image_listing.h"

#include "hex/records.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {

void CheckImageFits(const Unit7& u) {
    // An image that ends exactly at kAddressSpace still fits.
    if (u.AddrHigh * 256 + u.AddrLow + kDisplayImageBytes > kAddressSpace)
        throw Exception("The image does not fit below address " + HexDigits(kAddressSpace, 1) +
                        " (hex), the end of the records' address range; "
                        "press SAVE to close this listing and start again at address 0000");
}

void CheckImageCount(std::size_t count) {
    if (count > static_cast<std::size_t>(kImagesPerListing))
        throw Exception("A listing holds at most " + std::to_string(kImagesPerListing) + " images, not the " +
                        std::to_string(count) + " given: split the bitmaps over several listings");
}

void ListImage(Unit7& u, TRichEdit& listing) {
    u.RecordNo = 0;
    u.ImagePos = 0;
    u.RecordFill = 0;
    while (u.RecordNo != kImageRecords) {
        BeginRecord(u);
        u.RecordNo = u.RecordNo + 1;
        while (u.RecordFill != kRecordBytes) {
            u.ImagePos = u.ImagePos + 1;
            u.RecordFill = u.RecordFill + 1;
            u.DataByte = u.ImageBuf[Place(u.ImagePos)];
            PlaceDataByte(u, u.DataByte);
            // Records 1 to 31 take bytes 1 to 496, and record 32 gets the last 8, so RecordFill
            // stops at 8 and does not reach 16. Without this break the loop would read on past
            // byte 504.
            if (u.ImagePos == kDisplayImageBytes) {
                MarkShortRecord(u);
                break;
            }
        }
        listing.AddLine(FinishRecord(u, u.RecLenText));
        u.DataHex.clear();
        u.RecordFill = 0;
        u.CheckSum = kCheckSumStart;
    }
}

void CloseImageListing(Unit7& u, TRichEdit& listing) {
    u.AddrLow = 0;
    u.AddrHigh = 0;
    listing.AddLine(kEndOfFileRecord);
}

void SaveImageListing(Unit7& u, TRichEdit& listing, const std::string& fileName) {
    CloseImageListing(u, listing);
    listing.SaveToFile(fileName);
}

}  // namespace tavrik
