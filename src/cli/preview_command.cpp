/*
 * Reads a listing, picks out its images or its one text image, compares them with the sources
 * given and shows them in the terminal or as a PNG. The stages run as steps of one StepRunner, and
 * the first that fails ends the command with Failed. A vector of ShownImage carries the data:
 * selection sets batch, image and picture, comparison adds source and result, and drawing reads
 * them. Its entries point into the HexFile, which has to outlive them. A text image takes a path
 * of its own, comparing codes instead of dots.
 */
#include "cli/preview_command.h"

#include <algorithm>
#include <sstream>

#include "cli/png_file.h"
#include "cli/terminal_width.h"
#include "command/output_among_inputs.h"
#include "command/standard_streams.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
#include "conversion/listing_file.h"
#include "conversion/text_report.h"
#include "hex/listed_images.h"
#include "preview/bitmap_fit.h"
#include "preview/display_picture.h"
#include "preview/dot_raster.h"
#include "preview/image_panels.h"
#include "preview/terminal_view.h"
#include "preview/text_preview.h"
#include "text/text_scan.h"
#include "text/transliteration.h"
#include "toolkit/bmp.h"
#include "toolkit/errors.h"
#include "toolkit/richedit.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// The PNG is drawn in memory first; this keeps a listing of thousands of images
// from asking for gigabytes.
constexpr std::int64_t kMaxPngPixels = std::int64_t{64} * 1024 * 1024;

// Batches are numbered from 1 for the user, so batch b is Batches[b - 1], and a request for batch
// 0 takes them all. The images stay in listing order, which is the order the sources are paired
// in.
std::vector<ShownImage> SelectImages(const HexFile& file, const PreviewRequest& request) {
    const auto batches = static_cast<int>(file.Batches.size());
    if (request.Batch > batches)
        throw Exception(ShownName(request.Listing) + " holds " + std::to_string(batches) +
                        (batches == 1 ? " batch" : " batches") + ": there is no batch " +
                        std::to_string(request.Batch));
    std::vector<ShownImage> shown;
    for (int b = 1; b <= batches; ++b) {
        if (request.Batch != 0 && b != request.Batch) continue;
        // An error is raised again with the listing and batch number in front. The advice to use
        // --batch is added only when several batches were asked for at once, since it is no help
        // to someone who has already chosen one.
        try {
            for (const ListedImage& image : ImagesOf(file.Batches[static_cast<std::size_t>(b - 1)]))
                shown.push_back({b, image, PictureOfImage(image.Bytes), std::nullopt, {}});
        } catch (const Exception& error) {
            throw Exception(ShownName(request.Listing) + ", batch " + std::to_string(b) + ": " + error.Message() +
                            (request.Batch == 0 && batches > 1 ? "; choose a batch of images with --batch" : ""));
        }
    }
    // A listing without batches passes the loop untouched and ends here, so a caller that gets a
    // result has at least one image.
    if (shown.empty()) throw Exception(ShownName(request.Listing) + " holds no images");
    return shown;
}

// Sources are paired with images by position, so the counts have to agree before anything reads
// from[i]. Three images with two sources are refused rather than compared in part.
void CheckSourceCount(const std::vector<ShownImage>& shown, const std::vector<std::string>& from) {
    if (from.size() != shown.size())
        throw Exception("The listing shows " + std::to_string(shown.size()) +
                        (shown.size() == 1 ? " image" : " images") + " but " + std::to_string(from.size()) +
                        (from.size() == 1 ? " source was" : " sources were") + " given: give --from once per image");
}

// Sets Source and Result of one image, which Verdict and the panels read later. Source has to be
// set first, because the comparison reads its picture.
void CompareWithSource(ShownImage& shown, const std::string& from) {
    Bitmap bitmap;
    // The reading stands outside the try below, so its errors leave as they were raised; only a
    // failure to turn the bitmap into dots gets the "Cannot compare with" words.
    ReadingAPicture(from, [&] { bitmap = ReadBmpFile(from); });
    try {
        shown.Source = DotsOfBitmap(bitmap);
    } catch (const Exception& error) {
        throw Exception("Cannot compare with \"" + from + "\": " + error.Message());
    }
    shown.Result = Compare(shown.Picture, shown.Source->Picture);
}

// One line per compared image; "" when nothing was compared.
std::string Verdict(std::size_t index, const ShownImage& s, const std::string& source) {
    if (!s.Source) return {};
    std::string out = "image " + std::to_string(index + 1) + ": ";
    const Comparison& r = s.Result;
    // A listing that is the source inverted shows such a source as a viewer does.
    const bool inverted = s.Source->ShownInverted && r.Differing != kDisplayDots;
    // The remark on an inverted source is joined to either outcome: after ", but " when every dot
    // matches, after "; and " when some differ. It is dropped when all kDisplayDots differ.
    if (r.Differing == 0) {
        out += "every dot matches " + OneLine(source) + (inverted ? ", but " : "");
    } else {
        // The comparison counts columns and rows from 0 and the message from 1, so a first
        // difference at 0, 0 is printed as column 1, row 1.
        out += std::to_string(r.Differing) + " of " + std::to_string(kDisplayDots) + " dots differ from " +
               OneLine(source) + ", the first at column " + std::to_string(r.FirstColumn + 1) + ", row " +
               std::to_string(r.FirstRow + 1);
        if (!r.Likely.empty()) out += "; the listing looks " + r.Likely;
        if (inverted) out += "; and ";
    }
    if (inverted) out += OneLine(ShownInvertedWords(source));
    if (!s.Source->Note.empty()) out += "\n  note: " + s.Source->Note;
    return out + "\n";
}

// One form is chosen for all the images, from the one with the most panels, so that the single
// legend printed first holds for the whole output.
void PrintTerminal(const std::vector<ShownImage>& shown, const PreviewRequest& request, std::ostream& out) {
    int panels = 1;
    for (const ShownImage& s : shown) panels = std::max(panels, PanelCount(s));
    // This is empty when neither COLUMNS nor a terminal gives a width. The panels are then still
    // laid out for the default of TerminalWidth, while the sentences are left unbroken.
    const std::optional<int> known = KnownTerminalWidth();
    const TerminalForm form = ChooseForm(TerminalWidth(), panels);
    // Sentences are broken only for a reader; a program reading a pipe gets
    // each whole on its line.
    const auto fit = [&](const std::string& text) { return known ? Wrapped(text, *known) : text; };
    out << fit(Legend(form.Cells)) << "\n";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string source = request.From.empty() ? "" : request.From[i];
        out << "\n";
        for (const std::string& line : TerminalPanels(i, shown[i], OneLine(source), form)) out << line << "\n";
        out << fit(Verdict(i, shown[i], source));
    }
}

void WritePicture(const std::vector<ShownImage>& shown, const PreviewRequest& request, std::ostream& out) {
    const std::vector<std::vector<Panel>> rows = PanelRows(shown);
    // Judged at the widest a row can be, so that the limit does not depend on
    // what the comparison finds.
    const PictureSize size = PanelsSize(static_cast<std::int64_t>(rows.size()), kMostPanelsInARow, request.Scale);
    // The test stands before DrawPanels because that is where the pixels are made. The limit is
    // 67,108,864 pixels, which at three bytes each is 192 MiB.
    if (size.Width * size.Height > kMaxPngPixels)
        throw Exception("A picture of " + std::to_string(rows.size()) + " images at scale " +
                        std::to_string(request.Scale) +
                        " would be too large; choose one batch with --batch or a smaller --scale");
    const RgbImage image = DrawPanels(rows, request.Scale);
    // The file is written before a line of the report is, so a failed write raises its error
    // without titles or a "wrote" line having been printed.
    WritePng(request.Png, image);
    for (std::size_t i = 0; i < shown.size(); ++i) out << ImageTitle(i, shown[i]) << "\n";
    out << "wrote " << (request.Png == kStandardStream ? std::string("standard output") : OneLine(request.Png)) << ": "
        << image.Width << " x " << image.Height << " pixels, one image a row"
        << (request.From.empty() ? "" : ", listing left, source beside it, differing dots in red") << "\n";
    for (std::size_t i = 0; i < shown.size(); ++i)
        out << Verdict(i, shown[i], request.From.empty() ? "" : request.From[i]);
}

// The batch shown when it is a text image; nothing when images are to be shown.
const HexSegment* TextImageOf(const HexFile& file, const PreviewRequest& request) {
    // A batch number past the end gives null here and leaves the error to SelectImages. Batch 0
    // stands for the only batch when there is just one; with several, the listing is treated as
    // images. The pointer returned leads into `file`.
    const auto batches = static_cast<int>(file.Batches.size());
    if (request.Batch > batches || (request.Batch == 0 && batches != 1)) return nullptr;
    const HexBatch& batch = file.Batches[static_cast<std::size_t>(request.Batch == 0 ? 0 : request.Batch - 1)];
    return IsTextImage(batch) ? &batch.Segments.front() : nullptr;
}

// The codes the text gives, as tavrik-cli text makes them, against the listing's;
// true when every one matches.
bool CompareWithText(const HexSegment& image, const std::string& from, bool transliterate, std::ostream& out) {
    TRichEdit pane;
    pane.LoadFromFile(from);
    // Folding drops characters and so shifts positions. The unfolded text is kept so that a place
    // found in the folded one can be reported as the line and column the user sees in the file.
    const std::u32string original = transliterate ? pane.Text() : std::u32string();
    if (transliterate) pane.SetText(FoldMarks(original));
    const TextScan scan = ScanText(pane, 0);  // a program just started: no code before the text
    const auto [differing, first] = CompareCodes(image, scan.Codes);
    if (differing == 0) {
        out << "text image: every code matches " << OneLine(from) << "\n";
        return true;
    }
    // Sources gives the text position behind each code, and a negative one for a code past the
    // text's end. Such a code is placed at the end of the text, and the message says " past its
    // end".
    const int source = scan.Sources[first];
    const std::size_t at = source < 0 ? pane.Text().size() : static_cast<std::size_t>(source);
    const TextPlace place = transliterate ? PlaceOf(original, OriginOf(original, at)) : PlaceOf(pane.Text(), at);
    out << OneLine(from) << ":" << place.Line << ":" << place.Column << ": the listing's code at "
        << HexDigits(first, 4) << " is " << CodeText(image.Bytes[first]) << ", the text gives "
        << CodeText(scan.Codes[first]) << (source < 0 ? " past its end" : "") << "; " << differing << " of "
        << kTextImageBytes << " codes differ\n";
    return false;
}

// The requests that make no sense for a text listing are refused first: a PNG output, and more
// than one source.
ExitStatus PreviewText(StepRunner& steps, const HexSegment& image, const PreviewRequest& request, std::ostream& out) {
    if (!request.Png.empty()) {
        steps.Fail(
            ShownName(request.Listing),
            ShownName(request.Listing) + " is a text listing, which is shown in the terminal only: leave out -o");
        return ExitStatus::Failed;
    }
    if (request.From.size() > 1) {
        steps.Fail("", "A text listing is compared with one text: give --from once");
        return ExitStatus::Failed;
    }
    // The lines are gathered here and copied to `out` only after the comparison has run, so a
    // source that cannot be read leaves no half-finished report.
    std::ostringstream shown;
    shown << TextImageLines(image, request.Batch == 0 ? 1 : request.Batch);
    // Stays true when no source is given, so a listing that is merely shown counts as matching in
    // the exit status.
    bool matches = true;
    if (!request.From.empty() && !steps.Run(request.From.front(), [&] {
            matches = CompareWithText(image, request.From.front(), request.Transliterate, shown);
        }))
        return ExitStatus::Failed;
    out << shown.str();
    return ExitStatusOf(matches);
}

}  // namespace

ExitStatus PreviewListing(const std::string& executable, const PreviewRequest& request, std::ostream& out,
                          std::ostream& err) {
    StepRunner steps(executable, err);
    // The listing counts as an input beside the sources, so a PNG that would overwrite either is
    // refused before anything is read. Standard output is left out of the test, since "-" names no
    // file there.
    std::vector<std::string> inputs = request.From;
    inputs.push_back(request.Listing);
    if (!request.Png.empty() && request.Png != kStandardStream &&
        !steps.Run("", [&] { RefuseOutputAmongInputs(request.Png, inputs); }))
        return ExitStatus::Failed;
    // A picture on standard output leaves the report to standard error.
    std::ostream& report = request.Png == kStandardStream ? err : out;

    HexFile file;  // the images point into it
    if (!steps.Run(ShownName(request.Listing), [&] { file = ReadHexFile(request.Listing); })) return ExitStatus::Failed;
    // The text image is looked for before the images are selected, because it skips the source
    // count and the bitmap comparison, both of which concern images only.
    if (const HexSegment* text = TextImageOf(file, request)) return PreviewText(steps, *text, request, out);
    std::vector<ShownImage> shown;
    if (!steps.Run(ShownName(request.Listing), [&] { shown = SelectImages(file, request); })) return ExitStatus::Failed;
    if (!request.From.empty()) {
        if (!steps.Run("", [&] { CheckSourceCount(shown, request.From); })) return ExitStatus::Failed;
        // All sources are compared before anything is drawn, so one that cannot be read ends the
        // command without a partial picture.
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!steps.Run(request.From[i], [&] { CompareWithSource(shown[i], request.From[i]); }))
                return ExitStatus::Failed;
    }
    if (!steps.Run(request.Png, [&] {
            if (request.Png.empty()) {
                PrintTerminal(shown, request, report);
            } else {
                WritePicture(shown, request, report);
            }
        }))
        return ExitStatus::Failed;
    // A difference is not a failed step: every image has been shown by now, and one differing dot
    // in one of them changes only the exit status.
    const bool allMatch =
        std::all_of(shown.begin(), shown.end(), [](const ShownImage& s) { return s.Result.Differing == 0; });
    return ExitStatusOf(allMatch);
}

}  // namespace tavrik
