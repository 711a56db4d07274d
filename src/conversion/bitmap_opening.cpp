#include "conversion/bitmap_opening.h"

#include <optional>

#include "command/terminal_text.h"
#include "preview/bitmap_fit.h"
#include "toolkit/bmp.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {

BitmapOpening OpenCheckedBitmap(TTavrik& form, StepRunner& steps, const std::string& file, bool asIs) {
    std::optional<FileSnapshot> bytes;
    if (!steps.Run(file, [&] { bytes.emplace(file, kMaxBmpFileBytes); })) return {};
    form.OpenDialog1.Chooser = [file](const TOpenDialog&) { return file; };
    // Where Open fails, a misread is the better reason to give: its check then
    // reads the bytes again, in place of the picture Open may have left, so
    // that no two pictures are held at once; else it takes that picture.
    const bool opened = steps.Run(file, [&] {
        try {
            ReadingAPicture(file, [&] { form.open1Click(); });
        } catch (const Exception&) {
            if (!asIs) {
                form.Image1.Picture = TPicture();
                RefuseMisread(file, FitOfBitmap(file));
            }
            throw;
        }
    });
    if (!opened) return {};
    if (asIs) return {true, false};
    bool inverted = false;
    if (!steps.Run(
            file, [&] { inverted = RefuseMisread(file, FitOf(form.Image1.Picture.Graphic(), bytes->Bytes().size())); }))
        return {};
    return {true, inverted};
}

std::string ShownInvertedWarning(const std::string& file) {
    return OneLine(file + ": warning: " + ShownInvertedWords(file)) + "\n";
}

}  // namespace tavrik
