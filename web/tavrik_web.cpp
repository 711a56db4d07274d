// The web page's one way into the core: the form, the conversions, the strict
// reader, the preview and the picture layer, run on files the page writes into
// emscripten's in-memory file system. The page's script only moves bytes and
// events; every word and byte it shows comes from here.
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/tavrik.h"
#include "command/prepare_choices.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
#include "conversion/bitmap_opening.h"
#include "conversion/check.h"
#include "conversion/listing_file.h"
#include "conversion/output_forms.h"
#include "conversion/text_head.h"
#include "conversion/text_report.h"
#include "display/geometry.h"
#include "hex/format.h"
#include "hex/listed_images.h"
#include "hex/reader.h"
#include "picture/picture_limits.h"
#include "picture/prepared_bitmap.h"
#include "picture_road.h"
#include "preview/display_picture.h"
#include "preview/dot_raster.h"
#include "preview/image_panels.h"
#include "preview/text_preview.h"
#include "text/text_scan.h"
#include "text/text_warnings.h"
#include "text/transliteration.h"
#include "toolkit/bmp.h"
#include "toolkit/charset.h"
#include "toolkit/errors.h"
#include "toolkit/picture_size.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

namespace tavrik {
namespace {

using emscripten::val;

// Messages read as tavrik-cli's, which is the program the page stands for.
constexpr const char* kProgram = "tavrik-cli";
constexpr int kDotScale = 4;
// What a text or a listing may be: the whole file is held in the page's memory.
constexpr std::size_t kMostFileBytes = std::size_t{256} << 20;
// A listing of thousands of images is described whole and drawn in part.
constexpr std::size_t kMostImagesDrawn = 64;

val Bytes(const std::string& bytes) {
    return val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

std::u32string FromUtf8(std::string_view bytes) {
    std::u32string text;
    for (std::size_t i = 0; i < bytes.size();) {
        if (const auto c = NextUtf8(bytes, i)) {
            text += *c;
        } else {
            text += U'\uFFFD';
            ++i;
        }
    }
    return text;
}

// An RGB drawing as the canvas takes it, 4 bytes a pixel.
struct Drawing {
    int Width = 0;
    int Height = 0;
    std::string Rgba;
};

Drawing Drawn(const RgbImage& image) {
    Drawing drawing{image.Width, image.Height, std::string(image.Pixels.size() / 3 * 4, '\xFF')};
    for (std::size_t i = 0, o = 0; i < image.Pixels.size(); i += 3, o += 4)
        std::copy_n(image.Pixels.begin() + static_cast<std::ptrdiff_t>(i), 3,
                    drawing.Rgba.begin() + static_cast<std::ptrdiff_t>(o));
    return drawing;
}

Drawing DotsDrawn(const DotPicture& picture) { return Drawn(DrawPanels({{Panel{&picture, false}}}, kDotScale)); }

// `drawing` must outlive the value: its pixels are viewed, not copied.
val DrawingValue(const Drawing& drawing) {
    val out = val::object();
    out.set("width", drawing.Width);
    out.set("height", drawing.Height);
    out.set("rgba", Bytes(drawing.Rgba));
    return out;
}

// What a listing shows: check's description, then each image as the display
// shows it, or the text of a text image.
struct ListingView {
    std::string Description;
    std::vector<std::string> Titles;
    std::vector<Drawing> Images;
    std::string Text;
};

ListingView ViewOf(const std::string& name, const HexFile& file) {
    ListingView view{DescribeHexFile(name, file), {}, {}, {}};
    std::size_t index = 0;
    for (std::size_t b = 0; b < file.Batches.size(); ++b) {
        const HexBatch& batch = file.Batches[b];
        const int number = static_cast<int>(b + 1);
        if (IsTextImage(batch)) view.Text += TextImageLines(batch.Segments.front(), number);
        if (!HoldsWholeImages(batch)) continue;
        for (const ListedImage& image : ImagesOf(batch)) {
            if (view.Images.size() < kMostImagesDrawn) {
                const ShownImage shown{number, image, PictureOfImage(image.Bytes), std::nullopt, {}};
                view.Titles.push_back(ImageTitle(index, shown));
                view.Images.push_back(DotsDrawn(shown.Picture));
            }
            ++index;
        }
    }
    if (index > view.Images.size())
        view.Titles.push_back("and " + std::to_string(index - view.Images.size()) + " images more");
    return view;
}

std::string Stem(const std::string& name) { return name.substr(0, name.size() - ExtractFileExt(name).size()); }

class Page {
public:
    Page() { form_.FormCreate(); }

    // The facts the controls are bounded by.
    static val Limits() {
        val out = ChoiceLimits();
        out.set("probeBytes", static_cast<double>(kPictureProbeBytes));
        val read = val::object();
        read.set(".bmp", static_cast<double>(kMaxBmpFileBytes));
        read.set(".txt", static_cast<double>(kMostFileBytes));
        read.set(".hex", static_cast<double>(kMostFileBytes));
        out.set("readBytes", read);
        return out;
    }

    // The file `name`, written into the current folder by the page, opened as
    // its extension says: a bitmap or a text as the form's Open takes them, a
    // listing as check and preview read it. It is removed again once read. A
    // bitmap is written as far as its reader reads; a text or a listing of
    // more than `size` bytes is not read here. `asIs` and `transliterate` are
    // tavrik-cli's --as-is for a bitmap and --transliterate for a text.
    val Open(const std::string& name, bool asIs, bool transliterate, double size) {
        Begin(name);
        const std::string ext = ExtractFileExt(name);
        if (ext != ".bmp" && size > static_cast<double>(kMostFileBytes)) {
            message_ = OneLine(ErrorBoxText("Cannot open file \"" + name + "\": the page reads at most " +
                                            ByteSize(static_cast<double>(kMostFileBytes)) + " of a " +
                                            (ext == ".txt" ? "text; tavrik-cli text" : "listing; tavrik-cli check") +
                                            " reads more")) +
                       "\n";
            ::unlink(name.c_str());
            return View();
        }
        if (ext == ".bmp") OpenBitmap(name, asIs);
        if (ext == ".txt") OpenText(name, transliterate);
        if (ext == ".hex") OpenListing(name);
        ::unlink(name.c_str());
        return View();
    }

    val Add() {
        std::ostringstream err;
        if (StepRunner(kProgram, err).Run(opened_, [&] { form_.Button1Click(); })) {
            added_.push_back(opened_);
            paneListing_ = form_.ImageListingName;
        }
        message_ = err.str();
        return View();
    }

    // SAVE: the listing the form wrote, as a download.
    val Save() {
        std::ostringstream err;
        const std::string listing = ListingName();
        if (StepRunner(kProgram, err).Run(listing, [&] { form_.Speed2Click(); })) {
            saved_ = ReadWholeFile(listing);
            savedName_ = listing;
            paneListing_ = listing;
            savedSources_ = form_.State.FileExt == ".txt" ? std::vector<std::string>{opened_} : added_;
            ::unlink(listing.c_str());
        }
        message_ = err.str();
        return Download(savedName_, saved_);
    }

    // The saved listing as --format bin or c writes it, under its default name.
    val SaveAs(const std::string& form) {
        std::ostringstream err;
        const FormChoice choice{form == "c" ? OutputForm::CHeader : OutputForm::Binary, false, ""};
        const bool text = savedName_ == form_.TextListingName;
        const std::string name = Stem(savedName_) + (form == "c" ? ".h" : ".bin");
        std::string bytes;
        const bool done = StepRunner(kProgram, err).Run(name, [&] {
            bytes =
                text ? TextInForm(saved_, savedSources_.at(0), choice) : ImagesInForm(saved_, savedSources_, choice);
        });
        message_ = err.str();
        formBytes_ = std::move(bytes);
        return Download(done ? name : "", formBytes_);
    }

    // What the user typed into the text pane, as the window copies it there.
    val TypeText(const std::string& utf8) {
        form_.RichEdit1.SetText(FromUtf8(utf8));
        unfolded_.clear();  // what is typed is placed as it stands in the pane
        WarnOfText();
        return View();
    }

    // Why a picture's first bytes keep it from the browser, as prepare says it;
    // empty when the browser may decode it.
    std::string PictureRefusal(const std::string& name, const std::string& head) {
        const std::string why = WhyNotDecoded(head);
        return why.empty() ? "" : OneLine(ErrorBoxText(PictureErrorText(name, why))) + "\n";
    }

    std::string Undecodable(const std::string& name) {
        return OneLine(ErrorBoxText(PictureErrorText(name, "the browser cannot decode it"))) + "\n";
    }

    // A picture the browser decoded, handed over a strip of rows at a time.
    void PictureBegin(const std::string& name, int width, int height) {
        Begin(name);
        picture_.Begin(width, height);
    }
    void PictureRows(const std::string& rgba) { picture_.Rows(rgba); }
    val PictureEnd() {
        picture_.End();
        kind_ = "picture";
        return View();
    }

    // The picture as `given` frames and halftones it, and the command that makes the same bitmap.
    val Prepare(const val& given) {
        std::string command;
        const PrepareChoices choices = ChoicesOf(given);
        Dither method = Dither::None;
        dots_ = picture_.Prepare(choices, opened_, PreparedName(), command, method);
        DotPicture picture;
        for (int r = 0; r < kDisplayRows; ++r)
            for (int c = 0; c < kDisplayColumns; ++c) {
                const int at = r * kDisplayColumns + c;
                picture.Set(c, r, dots_[static_cast<std::size_t>(at)]);
            }
        prepared_ = DotsDrawn(picture);
        val out = DrawingValue(prepared_);
        out.set("command", command);
        out.set("method", DitherWord(method));
        // The sliders' values as the preparation window shows them beside its sliders.
        val values = val::object();
        values.set("threshold", std::to_string(choices.Halftone.ThresholdPercent) + " %");
        values.set("brightness", std::to_string(choices.Brightness));
        values.set("contrast", std::to_string(choices.Contrast));
        out.set("values", values);
        return out;
    }

    // ADD of a prepared picture: the bitmap prepare writes, opened and added.
    val AddPrepared() {
        const std::string bitmap = PreparedName();
        const std::string picture = opened_;
        std::ostringstream err;
        if (StepRunner(kProgram, err).Run(bitmap, [&] { ReplaceFile(bitmap, PreparedBitmapFile(dots_)); })) {
            Open(bitmap, false, false, 0);
            if (form_.Button1.Enabled) Add();
        } else {
            message_ = err.str();
        }
        // The picture stays open, for the next framing of it.
        opened_ = picture;
        kind_ = "picture";
        return View();
    }

private:
    void Begin(const std::string& name) {
        opened_ = name;
        kind_ = ExtractFileExt(name) == ".bmp" ? "bitmap" : ExtractFileExt(name) == ".txt" ? "text" : "listing";
        message_.clear();
        warnings_.clear();
        listingView_ = {};
    }

    // The listing SAVE writes now: the text's while a text is open, else the images'.
    std::string ListingName() const {
        return form_.State.FileExt == ".txt" ? form_.TextListingName : form_.ImageListingName;
    }

    std::string PreparedName() const { return Stem(opened_) + "-84x48.bmp"; }

    // As tavrik-cli image opens and checks a bitmap before its ADD.
    void OpenBitmap(const std::string& name, bool asIs) {
        std::ostringstream err;
        StepRunner steps(kProgram, err);
        const BitmapOpening opening = OpenCheckedBitmap(form_, steps, name, asIs);
        if (!opening.Opened) form_.Button1.Enabled = false;  // as image refuses it
        if (opening.ShownInverted) warnings_ = ShownInvertedWarning(name);
        message_ = err.str();
    }

    // As tavrik-cli text opens a text: only its head in the pane, folded as
    // if typed there with --transliterate, its head measured in what is left.
    void OpenText(const std::string& name, bool transliterate) {
        std::ostringstream err;
        head_ = {};
        unfolded_.clear();
        TRichEdit& pane = form_.RichEdit1;
        if (StepRunner(kProgram, err).Run(name, [&] {
                form_.OpenText(name, [&] {
                    head_ = LoadTextHead(ExpandFileName(name), transliterate ? KeptByFolding : nullptr);
                    pane.LoadText(std::move(head_.Text));
                });
            })) {
            if (transliterate) {
                unfolded_ = pane.Text();
                pane.SetText(FoldMarks(unfolded_));
            }
            WarnOfText();
        }
        message_ = err.str();
    }

    // As tavrik-cli text warns of the pane's text.
    void WarnOfText() {
        TRichEdit& pane = form_.RichEdit1;
        TextWarnings warnings = WarnText(pane, form_.State.CharCode);
        if (!head_.Whole && warnings.FirstLeftOut < 0) warnings.FirstLeftOut = head_.LeftOut;
        const auto placeOf = [&](int position) {
            const auto at = static_cast<std::size_t>(position);
            if (!head_.Whole && at >= pane.Text().size()) return head_.LeftOutPlace;
            return unfolded_.empty() ? PlaceOf(pane.Text(), at) : PlaceOf(unfolded_, OriginOf(unfolded_, at));
        };
        warnings_ = warnings.Any() ? TextWarningLines(opened_, warnings, placeOf, false) : "";
    }

    // As tavrik-cli check reads a listing, and preview shows it.
    void OpenListing(const std::string& name) {
        std::ostringstream err;
        HexFile file;
        if (StepRunner(kProgram, err).Run(name, [&] { file = ReadHexFile(name); })) listingView_ = ViewOf(name, file);
        message_ = err.str();
    }

    // The form's listing pane as preview shows it, closed as SAVE would close
    // it, under the name of the listing it holds; nothing while it holds none.
    ListingView FormListing() const {
        std::string text = form_.RichEdit2.FileBytes();
        if (text.empty() || paneListing_.empty()) return {};
        const std::string end = std::string(kEndOfFileRecord) + "\r\n";
        if (!text.ends_with(end)) text += end;
        try {
            return ViewOf(paneListing_, ReadHex(text));
        } catch (const Exception&) {
            return {};
        }
    }

    val View() {
        val out = val::object();
        out.set("kind", kind_);
        out.set("name", opened_);
        out.set("message", message_);
        out.set("warnings", warnings_);
        out.set("add", form_.Button1.Enabled && kind_ == "bitmap");
        out.set("save", form_.Speed2.Enabled);
        out.set("saved", !saved_.empty());
        out.set("listing", form_.RichEdit2.FileBytes());
        out.set("bytes", form_.Label3.Caption);
        if (kind_ == "text") out.set("text", ToUtf8(form_.RichEdit1.Text()));
        if (kind_ == "bitmap" && !form_.Image1.Picture.Empty()) {
            const Bitmap& bitmap = form_.Image1.Picture.Graphic();
            const std::vector<std::uint8_t> rgba = RgbaBytes(bitmap);
            // The script is handed a view of these bytes, so they live until the next view.
            bitmapShown_ = {bitmap.Width, bitmap.Height, std::string(rgba.begin(), rgba.end())};
            out.set("picture", DrawingValue(bitmapShown_));
        }
        shown_ = kind_ == "listing" ? listingView_ : FormListing();
        val images = val::array();
        for (std::size_t i = 0; i < shown_.Images.size(); ++i)
            images.call<void>("push", DrawingValue(shown_.Images[i]));
        val titles = val::array();
        for (const std::string& title : shown_.Titles) titles.call<void>("push", title);
        out.set("images", images);
        out.set("titles", titles);
        out.set("description", shown_.Description);
        out.set("textImage", shown_.Text);
        return out;
    }

    val Download(const std::string& name, const std::string& bytes) {
        val out = View();
        out.set("file", name);
        out.set("content", Bytes(bytes));
        return out;
    }

    TTavrik form_;
    std::string kind_;
    std::string opened_;
    std::string message_;   // the last step's refusal or error, as tavrik-cli prints it
    std::string warnings_;  // what tavrik-cli warns of the file open
    TextHead head_;
    std::u32string unfolded_;         // the text before --transliterate folded it, where warnings are placed
    std::vector<std::string> added_;  // the bitmaps added, in order
    std::string saved_;               // the listing SAVE wrote last
    std::string savedName_;
    std::string paneListing_;  // what the form's listing pane holds: the images' listing, or the text's SAVE wrote
    std::vector<std::string> savedSources_;
    std::string formBytes_;
    ListingView listingView_;
    ListingView shown_;
    Drawing bitmapShown_;
    PictureRoad picture_;
    DotBits dots_{};
    Drawing prepared_;
};

}  // namespace
}  // namespace tavrik

EMSCRIPTEN_BINDINGS(tavrik) {
    using tavrik::Page;
    emscripten::class_<Page>("Page")
        .constructor<>()
        .class_function("limits", &Page::Limits)
        .function("open", &Page::Open)
        .function("add", &Page::Add)
        .function("save", &Page::Save)
        .function("saveAs", &Page::SaveAs)
        .function("typeText", &Page::TypeText)
        .function("pictureRefusal", &Page::PictureRefusal)
        .function("undecodable", &Page::Undecodable)
        .function("pictureBegin", &Page::PictureBegin)
        .function("pictureRows", &Page::PictureRows)
        .function("pictureEnd", &Page::PictureEnd)
        .function("prepare", &Page::Prepare)
        .function("addPrepared", &Page::AddPrepared);
}
