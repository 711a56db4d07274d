/*
 * Reads a listing of hex records and tells what its batches hold: their lines, address ranges and
 * images. CheckListing runs the reading and the describing as one step, in which both texts are
 * built as strings. They are printed only once that step has succeeded, the description on `out`
 * and the warning on `err`. A warning alone leaves the exit status at Done.
 */
#include "conversion/check.h"

#include <optional>

#include "command/standard_streams.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
#include "conversion/listing_file.h"
#include "display/geometry.h"
#include "hex/listed_images.h"
#include "text/text_listing.h"

namespace tavrik {
namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Lines(const HexBatch& batch) {
    return batch.FirstLine == batch.LastLine
               ? "line " + std::to_string(batch.FirstLine)
               : "lines " + std::to_string(batch.FirstLine) + "-" + std::to_string(batch.LastLine);
}

// Says what the data is when it is not display images.
std::string NotImages(const HexBatch& batch) {
    // Called only for data that failed HoldsWholeImages, so both answers end in the same words; a
    // text image is just named first.
    const bool textImage = IsTextImage(batch);
    const std::string notImages = "not whole images of " + std::to_string(kDisplayImageBytes) + " bytes\n";
    return textImage ? "  a text image of " + std::to_string(kTextImageBytes) + " bytes, " + notImages
                     : "  " + notImages;
}

}  // namespace

std::string DescribeHexFile(const std::string& name, const HexFile& file) {
    std::string out = OneLine(name) + ": " + Count(static_cast<std::size_t>(file.Records), "record", "records") +
                      " in " + Count(file.Batches.size(), "batch", "batches") + "\n";
    // Counts on through the whole file: if batch 1 holds two images, the first of batch 2 is image
    // 3.
    int image = 0;
    for (std::size_t b = 0; b < file.Batches.size(); ++b) {
        const HexBatch& batch = file.Batches[b];
        out += "batch " + std::to_string(b + 1) + " (" + Lines(batch) +
               "): " + Count(static_cast<std::size_t>(batch.DataRecords), "data record", "data records");
        // Without segments there are no ranges or images to tell, so the batch's line ends here
        // and the checks below are skipped.
        if (batch.Segments.empty()) {
            out += ", no data\n";
            continue;
        }
        out += ", " + Count(batch.DataBytes(), "byte", "bytes") + " at ";
        for (std::size_t s = 0; s < batch.Segments.size(); ++s)
            out += (s > 0 ? ", " : "") + RangeText(batch.Segments[s].Start, batch.Segments[s].End());
        out += "\n";
        // The images are listed only for a batch that passes this check; for another its kind is
        // told instead, and the image count stays as it was.
        if (!HoldsWholeImages(batch)) {
            out += NotImages(batch);
            continue;
        }
        for (const ListedImage& listed : ImagesOf(batch))
            out += "  image " + std::to_string(++image) + ": " + RangeText(listed.Address, listed.End()) + "\n";
    }
    return out;
}

std::string BatchesWarning(const std::string& name, const HexFile& file) {
    // A single batch has nothing after its end for a tool to drop, and the empty string then
    // prints as nothing.
    if (file.Batches.size() < 2) return "";
    return OneLine(name) + ": warning: " + std::to_string(file.Batches.size()) +
           " batches, each ended by an end-of-file record: a programmer or tool that stops at the first "
           "end-of-file record, as many do, takes batch 1 alone and drops the later ones; give each batch a "
           "listing of its own\n";
}

ExitStatus CheckListing(const std::string& executable, const std::string& path, std::ostream& out, std::ostream& err) {
    // Declared outside the step so that they outlive it. If reading or describing fails, neither
    // is printed, and `out` gets no half-made description.
    std::string description;
    std::string warning;
    if (!StepRunner(executable, err).Run(ShownName(path), [&] {
            const HexFile file = ReadHexFile(path);
            description = DescribeHexFile(ShownName(path), file);
            warning = BatchesWarning(ShownName(path), file);
        }))
        return ExitStatus::Failed;
    out << description;
    err << warning;
    return ExitStatus::Done;
}

}  // namespace tavrik
