#include "cli/preview_command.h"

#include <algorithm>
#include <optional>

#include "cli/check.h"
#include "cli/png_file.h"
#include "cli/report.h"
#include "cli/terminal_text.h"
#include "hex/listed_images.h"
#include "preview/display_picture.h"
#include "preview/dot_raster.h"
#include "preview/terminal_view.h"
#include "toolkit/bmp.h"
#include "toolkit/errors.h"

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
        throw Exception(request.Listing + " holds " + std::to_string(batches) + (batches == 1 ? " batch" : " batches") +
                        ": there is no batch " + std::to_string(request.Batch));
    std::vector<Shown> shown;
    for (int b = 1; b <= batches; ++b) {
        if (request.Batch != 0 && b != request.Batch) continue;
        try {
            for (const ListedImage& image : ImagesOf(file.Batches[static_cast<std::size_t>(b - 1)]))
                shown.push_back({b, image, PictureOfImage(image.Bytes), std::nullopt, {}});
        } catch (const Exception& error) {
            throw Exception(request.Listing + ", batch " + std::to_string(b) + ": " + error.Message() +
                            (request.Batch == 0 && batches > 1 ? "; choose a batch of images with --batch" : ""));
        }
    }
    if (shown.empty()) throw Exception(request.Listing + " holds no images");
    return shown;
}

void CheckSourceCount(const std::vector<Shown>& shown, const std::vector<std::string>& from) {
    if (from.size() != shown.size())
        throw Exception("The listing shows " + std::to_string(shown.size()) +
                        (shown.size() == 1 ? " image" : " images") + " but " + std::to_string(from.size()) +
                        (from.size() == 1 ? " source was" : " sources were") + " given: give --from once per image");
}

void CompareWithSource(Shown& shown, const std::string& from) {
    const Bitmap bitmap = ReadBmpFile(from);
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
    if (r.Differing == 0) {
        out += "every dot matches " + OneLine(source);
    } else {
        out += std::to_string(r.Differing) + " of " + std::to_string(kDisplayColumns * kDisplayRows) +
               " dots differ from " + OneLine(source) + ", the first at column " + std::to_string(r.FirstColumn + 1) +
               ", row " + std::to_string(r.FirstRow + 1);
        if (!r.Likely.empty()) out += "; the listing looks " + r.Likely;
    }
    if (!s.Source->Note.empty()) out += "\n  note: " + s.Source->Note;
    if (s.Source->ShownInverted)
        out += "; to have it shown as a viewer shows it, make it with \"tavrik-cli prepare " +
               OneLine(ShellWord(source)) +
               " -o NEW.bmp\" (its dark parts become set bits), or draw it with its dark parts as palette entry 1";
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
    out << "wrote " << OneLine(request.Png) << ": " << image.Width << " x " << image.Height
        << " pixels, one image a row"
        << (request.From.empty() ? "" : ", listing left, source beside it, differing dots in red") << "\n";
    for (std::size_t i = 0; i < shown.size(); ++i)
        out << Verdict(i, shown[i], request.From.empty() ? "" : request.From[i]);
}

}  // namespace

int PreviewListing(const std::string& executable, const PreviewRequest& request, std::ostream& out, std::ostream& err) {
    StepRunner steps(executable, err);
    std::vector<std::string> inputs = request.From;
    inputs.push_back(request.Listing);
    if (!request.Png.empty() && !steps.Run("", [&] { RefuseOutputAmongInputs(request.Png, inputs); })) return 1;

    HexFile file;  // the images point into it
    std::vector<Shown> shown;
    if (!steps.Run(request.Listing, [&] {
            file = ReadHexFile(request.Listing);
            shown = SelectImages(file, request);
        }))
        return 1;
    if (!request.From.empty()) {
        if (!steps.Run("", [&] { CheckSourceCount(shown, request.From); })) return 1;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!steps.Run(request.From[i], [&] { CompareWithSource(shown[i], request.From[i]); })) return 1;
    }
    if (!steps.Run(request.Png, [&] {
            if (request.Png.empty()) {
                PrintTerminal(shown, request, out);
            } else {
                WritePicture(shown, request, out);
            }
        }))
        return 1;
    const bool allMatch =
        std::all_of(shown.begin(), shown.end(), [](const Shown& s) { return s.Result.Differing == 0; });
    return allMatch ? 0 : 1;
}

}  // namespace tavrik
