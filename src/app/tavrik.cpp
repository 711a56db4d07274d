/*
 * Drives the form as a chain of handlers over one shared State. Opening a file records its
 * extension and fills RichEdit1, with a bitmap's pixels as bit text or with the text itself. For a
 * bitmap, ADD packs that bit text and appends its records to RichEdit2, and SAVE closes and writes
 * the listing. For a text there is no ADD step: SAVE does the conversion, and the recorded
 * extension decides which way it goes.
 */
#include "app/tavrik.h"

#include "bitmap/bank_packing.h"
#include "bitmap/bit_text.h"
#include "bitmap/image_listing.h"
#include "display/geometry.h"
#include "text/text_listing.h"
#include "toolkit/runtime.h"

namespace tavrik {

namespace {
const char kBitmapExt[] = ".bmp";
const char kTextExt[] = ".txt";
}  // namespace

TTavrik::TTavrik() {
    Speed2.Caption = "SAVE";
    Speed2.Enabled = false;
    Label2.Caption = "Velkost v bytoch:";
    RichEdit1.Visible = false;
    Button1.Caption = "ADD";
    Button1.Enabled = false;
    open1.Caption = "Open";
    OpenDialog1.Options = {TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist, TOpenOption::ofFileMustExist,
                           TOpenOption::ofEnableSizing};
}

void TTavrik::FormCreate() {
    State.TotalBytes = 0;
    State.AddrLow = 0;
    State.AddrHigh = 0;
    RichEdit1.Visible = false;
}

void TTavrik::open1Click() {
    OpenDialog1.Options = {TOpenOption::ofHideReadOnly, TOpenOption::ofNoChangeDir, TOpenOption::ofFileMustExist};
    OpenDialog1.Filter = "TXT a BMP subory (*.bmp;*.txt)|*.bmp;*.txt";
    if (!OpenDialog1.Execute()) return;
    State.FileExt = ExtractFileExt(OpenDialog1.FileName);
    if (State.FileExt == kBitmapExt) {
        Button1.Enabled = true;
        Speed2.Enabled = true;
        RichEdit1.Visible = false;
        // AddBitText appends and PackBanks reads from the first line, so rows left by an earlier
        // file would be packed in place of this one's.
        RichEdit1.Clear();
        Image1.Picture.LoadFromFile(OpenDialog1.FileName);
        AddBitText(OpenDialog1.FileName, RichEdit1);
    }
    if (State.FileExt == kTextExt)
        OpenText(OpenDialog1.FileName, [this] { RichEdit1.LoadFromFile(OpenDialog1.FileName); });
}

// Can be called without open1Click, so it sets the extension that Speed2Click chooses by. When
// load throws, the line that enables SAVE is not reached.
void TTavrik::OpenText(const std::string& fileName, const std::function<void()>& load) {
    State.FileExt = ExtractFileExt(fileName);
    RichEdit1.Visible = true;
    load();
    Speed2.Enabled = true;
}

void TTavrik::Button1Click() {
    CheckImageFits(State);
    BeginAdd(State);
    PackBanks(State, RichEdit1);
    ListImage(State, RichEdit2);
    // PackBanks deleted the bit text as it read it, so there is nothing to add again until another
    // bitmap is opened.
    Button1.Enabled = false;
    State.TotalBytes = State.TotalBytes + kDisplayImageBytes;
    Label3.Caption = IntToStr(State.TotalBytes);
    Speed2.Enabled = true;
}

void TTavrik::Speed2Click() {
    if (State.FileExt == kBitmapExt) {
        SaveImageListing(State, RichEdit2, ImageListingName);
        Speed2.Enabled = false;
    }
    if (State.FileExt == kTextExt) {
        SaveTextListing(State, RichEdit1, RichEdit2, TextListingName);
        Label3.Caption = IntToStr(kTextImageBytes);
        Speed2.Enabled = false;
    }
}

}  // namespace tavrik
