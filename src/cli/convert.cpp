#include "cli/convert.h"

#include <functional>

#include "app/tavrik.h"
#include "bitmap/image_listing.h"
#include "hex/reader.h"
#include "preview/listed_images.h"
#include "text/text_listing.h"
#include "toolkit/application.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

namespace tavrik {
namespace {

constexpr int kFailed = 1;

// Runs each step as the window's message loop would; the first error ends the
// conversion with the error box's text.
class Driver {
public:
    Driver(const std::string& executable, std::ostream& err) : app_(executable), err_(err) {}

    bool Run(const std::function<void()>& step) {
        if (const auto box = app_.Dispatch(step)) {
            err_ << box->Text << "\n";
            return false;
        }
        return true;
    }

    // Opens `file` through the form's own Open command, as if chosen in the dialog.
    bool Open(const std::string& file, const char* wantedExt, const char* kind) {
        if (ExtractFileExt(file) != wantedExt) {
            err_ << ErrorBoxText("Cannot convert \"" + file + "\": a " + kind + " must have the extension \"" +
                                 wantedExt + "\", written in lower case")
                 << "\n";
            return false;
        }
        form_.OpenDialog1.Chooser = [file](const TOpenDialog&) { return file; };
        return Run([this] { form_.open1Click(); });
    }

    TTavrik& Form() { return form_; }

private:
    TApplication app_;
    std::ostream& err_;
    TTavrik form_;
};

std::string DefaultName(OutputForm form, const char* stem) {
    switch (form) {
    case OutputForm::Binary: return std::string(stem) + ".bin";
    case OutputForm::CHeader: return std::string(stem) + ".h";
    case OutputForm::Hex: break;
    }
    return std::string(stem) + ".hex";
}

// The data of a listing the form has just built in its listing pane, read back
// from the very text a SAVE would write.
HexBatch ListedBatch(const TTavrik& form) {
    HexFile file = ReadHex(form.RichEdit2.FileBytes());
    if (file.Batches.size() != 1) throw Exception("The listing holds " + std::to_string(file.Batches.size()) + " batches, not 1");
    return std::move(file.Batches.front());
}

const CHeaderStyle kImageHeader{
    "Display images made by tavrik-cli for the 84 x 48 dot display:\n"
    " * 6 banks of 84 column bytes each, bit 0 of a byte its top dot.",
    "TAVRIK_IMAGES_H", "tavrik_image", "image", true, 12, 7, "bank"};
const CHeaderStyle kTextHeader{
    "The text image made by tavrik-cli for the 84 x 48 dot display:\n"
    " * the display codes of the text, then 0xFF to the end.",
    "TAVRIK_TEXT_H", "tavrik_text", "text image", false, 16, 0, ""};

// Writes the blocks in the chosen form other than hex, under -o or the default name.
void WriteBlocks(const ConvertRequest& request, const char* stem, const std::vector<DataBlock>& blocks,
                 const CHeaderStyle& style) {
    const std::string name = request.Output.empty() ? DefaultName(request.Form, stem) : request.Output;
    ReplaceFile(name, request.Form == OutputForm::Binary ? RawBytes(blocks) : CHeader(blocks, style));
}

}  // namespace

int ConvertImages(const std::string& executable, const ConvertRequest& request, std::ostream& err) {
    Driver driver(executable, err);
    TTavrik& form = driver.Form();
    if (request.Form == OutputForm::Hex && !request.Output.empty()) form.ImageListingName = request.Output;
    if (!driver.Run([&] { form.FormCreate(); })) return kFailed;
    for (const std::string& file : request.Files) {
        if (!driver.Open(file, ".bmp", "bitmap")) return kFailed;
        if (!driver.Run([&] { form.Button1Click(); })) return kFailed;
    }
    if (request.Form == OutputForm::Hex) return driver.Run([&] { form.Speed2Click(); }) ? 0 : kFailed;

    const bool done = driver.Run([&] {
        CloseImageListing(form.State, form.RichEdit2);
        const HexBatch batch = ListedBatch(form);
        const std::vector<ListedImage> images = ImagesOf(batch);
        std::vector<DataBlock> blocks;
        for (std::size_t i = 0; i < images.size(); ++i)
            blocks.push_back({request.Files.at(i), images[i].Address, {images[i].Bytes.begin(), images[i].Bytes.end()}});
        WriteBlocks(request, "temp", blocks, kImageHeader);
    });
    return done ? 0 : kFailed;
}

int ConvertText(const std::string& executable, const ConvertRequest& request, std::ostream& err) {
    Driver driver(executable, err);
    TTavrik& form = driver.Form();
    if (request.Form == OutputForm::Hex && !request.Output.empty()) form.TextListingName = request.Output;
    if (!driver.Run([&] { form.FormCreate(); })) return kFailed;
    if (!driver.Open(request.Files.front(), ".txt", "text")) return kFailed;
    if (request.Form == OutputForm::Hex) return driver.Run([&] { form.Speed2Click(); }) ? 0 : kFailed;

    const bool done = driver.Run([&] {
        BuildTextListing(form.State, form.RichEdit1, form.RichEdit2);
        HexBatch batch = ListedBatch(form);
        if (batch.Segments.size() != 1) throw Exception("The text listing is not one run of bytes");
        HexSegment& segment = batch.Segments.front();
        const std::vector<DataBlock> blocks{{request.Files.front(), segment.Start, std::move(segment.Bytes)}};
        WriteBlocks(request, "text", blocks, kTextHeader);
    });
    return done ? 0 : kFailed;
}

}  // namespace tavrik
