#include "cli/convert.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "app/tavrik.h"
#include "bitmap/image_listing.h"
#include "cli/depfile.h"
#include "cli/text_head.h"
#include "cli/text_report.h"
#include "cli/transliteration.h"
#include "command/exit_status.h"
#include "command/output_among_inputs.h"
#include "command/standard_streams.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
#include "display/geometry.h"
#include "hex/format.h"
#include "hex/listed_images.h"
#include "hex/listing_address.h"
#include "hex/reader.h"
#include "preview/bitmap_fit.h"
#include "text/text_listing.h"
#include "text/text_scan.h"
#include "text/text_warnings.h"
#include "toolkit/bmp.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

namespace tavrik {
namespace {

// Runs the form's commands as the window's message loop would; the first error
// ends the conversion, reported with the file it concerns.
class Driver {
public:
    Driver(const std::string& executable, std::ostream& err) : steps_(executable, err) {}

    bool Run(const std::string& file, const std::function<void()>& step) { return steps_.Run(file, step); }

    // Opens `file` through the form's own Open command, as if chosen in the
    // dialog. Where it fails, `failed` may raise a better reason first.
    bool OpenBitmap(const std::string& file, const std::function<void()>& failed) {
        if (ExtractFileExt(file) != ".bmp") {
            const std::string picture = NotABitmap(file);
            return Refuse(file, picture.empty() ? WrongExtension("bitmap", ".bmp") : picture);
        }
        return Open(file, [&] {
            try {
                ReadingAPicture(file, [this] { form_.open1Click(); });
            } catch (const Exception&) {
                if (failed) failed();
                throw;
            }
        });
    }
    // Opens a text as the form's Open does, with only the text's head in the
    // pane; what SAVE needs of the rest is left in `head`.
    bool OpenTextHead(const std::string& file, TextHead& head, const std::function<bool(char32_t)>& shown) {
        if (ExtractFileExt(file) != ".txt") return Refuse(file, WrongExtension("text", ".txt"));
        return Run(file, [&] {
            form_.OpenText(file, [&] {
                head = LoadTextHead(ExpandFileName(file), shown);
                form_.RichEdit1.LoadText(std::move(head.Text));
            });
        });
    }

    TTavrik& Form() { return form_; }

private:
    static std::string WrongExtension(const char* kind, const char* ext) {
        return std::string("a ") + kind + " must have the extension \"" + ext + "\", written in lower case";
    }
    bool Refuse(const std::string& file, const std::string& why) {
        steps_.Fail(file, "Cannot convert \"" + file + "\": " + why);
        return false;
    }
    bool Open(const std::string& file, const std::function<void()>& open) {
        form_.OpenDialog1.Chooser = [file](const TOpenDialog&) { return file; };
        return Run(file, open);
    }

    StepRunner steps_;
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

// Opens a bitmap and adds it, as Open and ADD do. It is read once: the check
// and Open see the same bytes, and nothing is written before the last bitmap
// is in. --as-is takes the bytes as they are meant, without a word.
bool AddBitmap(Driver& driver, const ConvertRequest& request, const std::string& file, std::ostream& err) {
    TTavrik& form = driver.Form();
    std::optional<FileSnapshot> bytes;
    if (ExtractFileExt(file) == ".bmp" &&  // Open names a wrong extension
        !driver.Run(file, [&] { bytes.emplace(file, kMaxBmpFileBytes); }))
        return false;
    const bool check = bytes && !request.AsIs;
    // Where Open fails, a misread is the better reason to give: its check then
    // reads the bytes again, in place of the picture Open may have left, so
    // that no two pictures are held at once; else it takes that picture.
    const auto refuseMisread = [&] {
        form.Image1.Picture = TPicture();
        RefuseMisread(file, FitOfBitmap(file));
    };
    if (!driver.OpenBitmap(file, check ? refuseMisread : std::function<void()>())) return false;
    bool inverted = false;
    if (check && !driver.Run(file, [&] {
            inverted = RefuseMisread(file, FitOf(form.Image1.Picture.Graphic(), bytes->Bytes().size()));
        }))
        return false;
    if (inverted) err << OneLine(file + ": warning: " + ShownInvertedWords(file)) + "\n";  // one write, whole
    return driver.Run(file, [&] { form.Button1Click(); });
}

// The file the conversion writes: under -o, the form's own name for a listing,
// or the default name of the chosen form.
std::string OutputName(const ConvertRequest& request, const char* stem, const std::string& listingName) {
    if (!request.Output.empty()) return request.Output;
    return request.Form == OutputForm::Hex ? listingName : DefaultName(request.Form, stem);
}

FormChoice FormOf(const ConvertRequest& request) { return {request.Form, request.Progmem, request.CName}; }

// The listing the form saved, at the address asked for, in the chosen form.
std::string InForm(const ConvertRequest& request, const std::string& saved,
                   const std::function<std::string(std::string_view, const FormChoice&)>& other) {
    const std::string listing = request.Address == 0 ? saved : ListingAt(saved, request.Address);
    return request.Form == OutputForm::Hex ? listing : other(listing, FormOf(request));
}

// The name a step's errors are reported with: standard output has none.
std::string StepName(const std::string& output) { return output == kStandardStream ? "" : output; }

// What is refused before anything is done: an output or a depfile that would
// take an input's or each other's place, and names the depfile cannot hold.
// Sets the depfile's rule, left empty without one.
bool CheckOutputs(Driver& driver, const ConvertRequest& request, const std::string& output, std::string& rule) {
    const bool placed = driver.Run("", [&] {
        if (output != kStandardStream) RefuseOutputAmongInputs(output, request.Files);
        if (request.Depfile.empty()) return;
        RefuseOutputAmongInputs(request.Depfile, request.Files);
        RefuseDepfileAsOutput(request.Depfile, output);
    });
    return placed &&
           (request.Depfile.empty() || driver.Run(request.Depfile, [&] { rule = DepfileText(output, request.Files); }));
}

// Writes the output and its rule. Both are made ready beside their targets
// before either is put in place, so that a failure while they are made ready
// changes neither; the rule goes first and the output last, so that the one
// failure left, the output's own rename, leaves the earlier output, older than
// its inputs, which make and ninja take as out of date.
bool Deliver(Driver& driver, const ConvertRequest& request, const std::string& output, const std::string& bytes,
             const std::string& rule) {
    if (output == kStandardStream) return driver.Run("", [&] { WriteOutput(output, bytes); });
    std::optional<StagedFile> listing;
    std::optional<StagedFile> depfile;
    if (!driver.Run(output, [&] { listing.emplace(output, bytes); })) return false;
    if (!request.Depfile.empty()) {
        if (!driver.Run(request.Depfile, [&] { depfile.emplace(request.Depfile, rule); })) return false;
        if (!driver.Run(request.Depfile, [&] { depfile->Publish(); })) return false;
    }
    return driver.Run(output, [&] { listing->Publish(); });
}

}  // namespace

ExitStatus ConvertImages(const std::string& executable, const ConvertRequest& request, std::ostream& err) {
    Driver driver(executable, err);
    if (!driver.Run("", [&] {
            CheckImageCount(request.Files.size());
            RefuseBeyondAddressSpace(request.Address, request.Files.size() * std::uint64_t{kDisplayImageBytes});
        }))
        return ExitStatus::Failed;
    TTavrik& form = driver.Form();
    const std::string output = OutputName(request, "temp", form.ImageListingName);
    std::string rule;
    if (!CheckOutputs(driver, request, output, rule)) return ExitStatus::Failed;
    if (!driver.Run("", [&] { form.FormCreate(); })) return ExitStatus::Failed;
    // Grown image by image, the listing would move into fresh memory again and again.
    form.RichEdit2.Reserve(std::min(request.Files.size() * kImageListingLength + kEndOfFileRecord.size() + 2,
                                    static_cast<std::size_t>(form.RichEdit2.Capacity())));
    for (const std::string& file : request.Files)
        if (!AddBitmap(driver, request, file, err)) return ExitStatus::Failed;
    std::string bytes;
    const bool done = driver.Run(StepName(output), [&] {
        CloseImageListing(form.State, form.RichEdit2);  // as SAVE closes the batch
        bytes = InForm(request, form.RichEdit2.FileBytes(), [&](std::string_view listing, const FormChoice& choice) {
            return ImagesInForm(listing, request.Files, choice);
        });
    });
    return ExitStatusOf(done && Deliver(driver, request, output, bytes, rule));
}

ExitStatus ConvertText(const std::string& executable, const ConvertRequest& request, std::ostream& err) {
    Driver driver(executable, err);
    if (!driver.Run("", [&] { RefuseBeyondAddressSpace(request.Address, kTextImageBytes); })) return ExitStatus::Failed;
    TTavrik& form = driver.Form();
    const std::string output = OutputName(request, "text", form.TextListingName);
    std::string rule;
    if (!CheckOutputs(driver, request, output, rule)) return ExitStatus::Failed;
    if (!driver.Run("", [&] { form.FormCreate(); })) return ExitStatus::Failed;
    const std::string& file = request.Files.front();
    // Folding takes marks out, so the head is measured in what is left.
    TextHead head;
    if (!driver.OpenTextHead(file, head, request.Transliterate ? KeptByFolding : nullptr)) return ExitStatus::Failed;
    TRichEdit& pane = form.RichEdit1;
    const bool whole = head.Whole;
    std::u32string original;
    if (request.Transliterate) {
        original = pane.Text();
        pane.SetText(FoldMarks(original));  // as if typed into the pane before SAVE
    }
    if (request.NoFinalBreak && whole && pane.Text().ends_with(U"\r\n"))
        pane.SetText(std::u32string(pane.Text(), 0, pane.Text().size() - 2));  // as if deleted before SAVE
    TextWarnings warnings = WarnText(pane, form.State.CharCode);
    if (!whole && warnings.FirstLeftOut < 0) warnings.FirstLeftOut = head.LeftOut;
    if (warnings.Any()) {
        const auto placeOf = [&](int position) {
            const auto at = static_cast<std::size_t>(position);
            if (!whole && at >= pane.Text().size()) return head.LeftOutPlace;
            return request.Transliterate ? PlaceOf(original, OriginOf(original, at)) : PlaceOf(pane.Text(), at);
        };
        err << TextWarningLines(file, warnings, placeOf, request.Strict);
        if (request.Strict) {
            err << OneLine(file) << ": nothing was written: --strict makes these errors\n";
            return ExitStatus::Failed;
        }
    }
    std::string bytes;
    const bool done = driver.Run(StepName(output), [&] {
        BuildTextListing(form.State, form.RichEdit1, form.RichEdit2);  // as SAVE builds it
        bytes = InForm(request, form.RichEdit2.FileBytes(), [&](std::string_view listing, const FormChoice& choice) {
            return TextInForm(listing, request.Files.front(), choice);
        });
    });
    return ExitStatusOf(done && Deliver(driver, request, output, bytes, rule));
}

}  // namespace tavrik
