#include "cli/preview_command.h"

#include <algorithm>
#include <optional>
#include <span>
#include <sstream>

#include "cli/check.h"
#include "cli/png_file.h"
#include "cli/text_report.h"
#include "command/output_among_inputs.h"
#include "command/standard_streams.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
#include "hex/listed_images.h"
#include "preview/bitmap_fit.h"
#include "preview/display_picture.h"
#include "preview/dot_raster.h"
#include "preview/terminal_view.h"
#include "text/display_codes.h"
#include "text/text_scan.h"
#include "toolkit/bmp.h"
#include "toolkit/charset.h"
#include "toolkit/errors.h"
#include "toolkit/richedit.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// The PNG is drawn in memory first; this keeps a listing of thousands of images
// from asking for gigabytes.
constexpr std::int64_t kMaxPngPixels = std::int64_t{64} * 1024 * 1024;

struct Shown {
    int Batch = 0;
    ListedImage Image;
    DotPicture Picture;
    std::optional<SourceDots> Source;
    Comparison Result;
};

std::vector<Shown> SelectImages(const HexFile& file, const PreviewRequest& request) {
    const auto batches = static_cast<int>(file.Batches.size());
    if (request.Batch > batches)
        throw Exception(ShownName(request.Listing) + " holds " + std::to_string(batches) +
                        (batches == 1 ? " batch" : " batches") + ": there is no batch " +
                        std::to_string(request.Batch));
    std::vector<Shown> shown;
    for (int b = 1; b <= batches; ++b) {
        if (request.Batch != 0 && b != request.Batch) continue;
        try {
            for (const ListedImage& image : ImagesOf(file.Batches[static_cast<std::size_t>(b - 1)]))
                shown.push_back({b, image, PictureOfImage(image.Bytes), std::nullopt, {}});
        } catch (const Exception& error) {
            throw Exception(ShownName(request.Listing) + ", batch " + std::to_string(b) + ": " + error.Message() +
                            (request.Batch == 0 && batches > 1 ? "; choose a batch of images with --batch" : ""));
        }
    }
    if (shown.empty()) throw Exception(ShownName(request.Listing) + " holds no images");
    return shown;
}

void CheckSourceCount(const std::vector<Shown>& shown, const std::vector<std::string>& from) {
    if (from.size() != shown.size())
        throw Exception("The listing shows " + std::to_string(shown.size()) +
                        (shown.size() == 1 ? " image" : " images") + " but " + std::to_string(from.size()) +
                        (from.size() == 1 ? " source was" : " sources were") + " given: give --from once per image");
}

void CompareWithSource(Shown& shown, const std::string& from) {
    Bitmap bitmap;
    ReadingAPicture(from, [&] { bitmap = ReadBmpFile(from); });
    try {
        shown.Source = DotsOfBitmap(bitmap);
    } catch (const Exception& error) {
        throw Exception("Cannot compare with \"" + from + "\": " + error.Message());
    }
    shown.Result = Compare(shown.Picture, shown.Source->Picture);
}

std::string Title(std::size_t index, const Shown& s) {
    return "image " + std::to_string(index + 1) + ", batch " + std::to_string(s.Batch) + ", " +
           RangeText(s.Image.Address, s.Image.End());
}

// One line per compared image; "" when nothing was compared.
std::string Verdict(std::size_t index, const Shown& s, const std::string& source) {
    if (!s.Source) return {};
    std::string out = "image " + std::to_string(index + 1) + ": ";
    const Comparison& r = s.Result;
    constexpr int kDots = kDisplayColumns * kDisplayRows;
    // A listing that is the source inverted shows such a source as a viewer does.
    const bool inverted = s.Source->ShownInverted && r.Differing != kDots;
    if (r.Differing == 0) {
        out += "every dot matches " + OneLine(source) + (inverted ? ", but " : "");
    } else {
        out += std::to_string(r.Differing) + " of " + std::to_string(kDots) + " dots differ from " + OneLine(source) +
               ", the first at column " + std::to_string(r.FirstColumn + 1) + ", row " + std::to_string(r.FirstRow + 1);
        if (!r.Likely.empty()) out += "; the listing looks " + r.Likely;
        if (inverted) out += "; and ";
    }
    if (inverted) out += OneLine(ShownInvertedWords(source));
    if (!s.Source->Note.empty()) out += "\n  note: " + s.Source->Note;
    return out + "\n";
}

void PrintTerminal(const std::vector<Shown>& shown, const PreviewRequest& request, std::ostream& out) {
    out << "\u2588 a dot that is on (a set bit), two dot rows to a line\n";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Shown& s = shown[i];
        std::vector<std::vector<std::string>> panels{TerminalPanel(s.Picture, Title(i, s))};
        if (s.Source) {
            panels.push_back(TerminalPanel(s.Source->Looks, "source " + OneLine(request.From[i])));
            if (s.Result.Differing > 0) panels.push_back(TerminalPanel(s.Result.Differences, "differing dots"));
        }
        out << "\n";
        for (const std::string& line : SideBySide(panels)) out << line << "\n";
        out << Verdict(i, s, request.From.empty() ? "" : request.From[i]);
    }
}

void WritePicture(const std::vector<Shown>& shown, const PreviewRequest& request, std::ostream& out) {
    std::vector<std::vector<Panel>> rows;
    for (const Shown& s : shown) {
        std::vector<Panel> row{{&s.Picture, false}};
        if (s.Source) {
            row.push_back({&s.Source->Looks, false});
            if (s.Result.Differing > 0) row.push_back({&s.Result.Differences, true});
        }
        rows.push_back(row);
    }
    // Judged at the widest a row can be (listing, source, differences), so that
    // the limit does not depend on what the comparison finds.
    const PictureSize size = PanelsSize(static_cast<std::int64_t>(rows.size()), 3, request.Scale);
    if (size.Width * size.Height > kMaxPngPixels)
        throw Exception("A picture of " + std::to_string(rows.size()) + " images at scale " +
                        std::to_string(request.Scale) +
                        " would be too large; choose one batch with --batch or a smaller --scale");
    const RgbImage image = DrawPanels(rows, request.Scale);
    WritePng(request.Png, image);
    for (std::size_t i = 0; i < shown.size(); ++i) out << Title(i, shown[i]) << "\n";
    out << "wrote " << (request.Png == kStandardStream ? std::string("standard output") : OneLine(request.Png)) << ": "
        << image.Width << " x " << image.Height << " pixels, one image a row"
        << (request.From.empty() ? "" : ", listing left, source beside it, differing dots in red") << "\n";
    for (std::size_t i = 0; i < shown.size(); ++i)
        out << Verdict(i, shown[i], request.From.empty() ? "" : request.From[i]);
}

constexpr int kCodesPerLine = 64;

// The batch shown when it is a text image; nothing when images are to be shown.
const HexSegment* TextImageOf(const HexFile& file, const PreviewRequest& request) {
    const auto batches = static_cast<int>(file.Batches.size());
    if (request.Batch > batches || (request.Batch == 0 && batches != 1)) return nullptr;
    const HexBatch& batch = file.Batches[static_cast<std::size_t>(request.Batch == 0 ? 0 : request.Batch - 1)];
    return IsTextImage(batch) ? &batch.Segments.front() : nullptr;
}

// The characters the codes stand for: a blank as a space, a code that no
// character yields as a box.
std::string Characters(std::span<const std::uint8_t> codes) {
    std::u32string text;
    for (const std::uint8_t code : codes) text += CharacterOfCode(code).value_or(U'\u25AF');
    return ToUtf8(text);
}

void PrintText(const HexSegment& image, int batch, std::ostream& out) {
    const std::span<const std::uint8_t> codes(image.Bytes);
    out << "text image, batch " << batch << ", " << RangeText(image.Start, image.End()) << ": " << kTextImageBytes
        << " codes, " << kCodesPerLine
        << " to a line; a blank shows as a space, \u25AF a code that no character yields\n";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] != kBlankCode) shown = (i / kCodesPerLine + 1) * kCodesPerLine;
    for (std::size_t at = 0; at < shown; at += kCodesPerLine)
        out << HexDigits(at, 4) << " \u2502" << Characters(codes.subspan(at, kCodesPerLine)) << "\u2502\n";
    if (shown < codes.size())
        out << RangeText(static_cast<std::uint32_t>(shown), codes.size()) << ": blanks"
            << (shown == 0 ? " only" : " to the end") << "\n";
}

// The codes the text gives, as tavrik-cli text makes them, against the listing's;
// true when every one matches.
bool CompareWithText(const HexSegment& image, const std::string& from, std::ostream& out) {
    TRichEdit pane;
    pane.LoadFromFile(from);
    const TextScan scan = ScanText(pane, 0);  // a program just started: no code before the text
    int differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < scan.Codes.size(); ++i)
        if (scan.Codes[i] != image.Bytes[i] && differing++ == 0) first = i;
    if (differing == 0) {
        out << "text image: every code matches " << OneLine(from) << "\n";
        return true;
    }
    const int source = scan.Sources[first];
    const TextPlace place = PlaceOf(pane.Text(), source < 0 ? pane.Text().size() : static_cast<std::size_t>(source));
    out << OneLine(from) << ":" << place.Line << ":" << place.Column << ": the listing's code at "
        << HexDigits(first, 4) << " is " << CodeText(image.Bytes[first]) << ", the text gives "
        << CodeText(scan.Codes[first]) << (source < 0 ? " past its end" : "") << "; " << differing << " of "
        << kTextImageBytes << " codes differ\n";
    return false;
}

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
    std::ostringstream shown;
    PrintText(image, request.Batch == 0 ? 1 : request.Batch, shown);
    bool matches = true;
    if (!request.From.empty() &&
        !steps.Run(request.From.front(), [&] { matches = CompareWithText(image, request.From.front(), shown); }))
        return ExitStatus::Failed;
    out << shown.str();
    return ExitStatusOf(matches);
}

}  // namespace

ExitStatus PreviewListing(const std::string& executable, const PreviewRequest& request, std::ostream& out,
                          std::ostream& err) {
    StepRunner steps(executable, err);
    std::vector<std::string> inputs = request.From;
    inputs.push_back(request.Listing);
    if (!request.Png.empty() && request.Png != kStandardStream &&
        !steps.Run("", [&] { RefuseOutputAmongInputs(request.Png, inputs); }))
        return ExitStatus::Failed;
    // A picture on standard output leaves the report to standard error.
    std::ostream& report = request.Png == kStandardStream ? err : out;

    HexFile file;  // the images point into it
    if (!steps.Run(ShownName(request.Listing), [&] { file = ReadHexFile(request.Listing); })) return ExitStatus::Failed;
    if (const HexSegment* text = TextImageOf(file, request)) return PreviewText(steps, *text, request, out);
    std::vector<Shown> shown;
    if (!steps.Run(ShownName(request.Listing), [&] { shown = SelectImages(file, request); })) return ExitStatus::Failed;
    if (!request.From.empty()) {
        if (!steps.Run("", [&] { CheckSourceCount(shown, request.From); })) return ExitStatus::Failed;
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
    const bool allMatch =
        std::all_of(shown.begin(), shown.end(), [](const Shown& s) { return s.Result.Differing == 0; });
    return ExitStatusOf(allMatch);
}

}  // namespace tavrik
