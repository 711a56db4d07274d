/*
 * Arranges each image with its source and their differing dots, as terminal text or as panels to
 * draw. TerminalPanels goes by PanelCount while PanelRows tests the same conditions itself, so a
 * change in which panels show has to be made in both.
 */
#include "preview/image_panels.h"

#include "hex/format.h"

namespace tavrik {

std::string ImageTitle(std::size_t index, const ShownImage& shown) {
    return "image " + std::to_string(index + 1) + ", batch " + std::to_string(shown.Batch) + ", " +
           RangeText(shown.Image.Address, shown.Image.End());
}

int PanelCount(const ShownImage& shown) {
    if (!shown.Source) return 1;
    return shown.Result.Differing > 0 ? 3 : 2;
}

std::vector<std::string> TerminalPanels(std::size_t index, const ShownImage& shown, std::string_view sourceName,
                                        const TerminalForm& form) {
    std::vector<std::vector<std::string>> panels{TerminalPanel(shown.Picture, ImageTitle(index, shown), form.Cells)};
    // A count above 1 implies a source, which is why Source can be dereferenced here.
    if (PanelCount(shown) > 1)
        panels.push_back(TerminalPanel(shown.Source->Looks, "source " + std::string(sourceName), form.Cells));
    if (PanelCount(shown) > 2) panels.push_back(TerminalPanel(shown.Result.Differences, "differing dots", form.Cells));
    return SideBySide(panels, form);
}

std::vector<std::vector<Panel>> PanelRows(const std::vector<ShownImage>& shown) {
    std::vector<std::vector<Panel>> rows;
    // Taken by reference because the panels keep pointers to its pictures: `shown` has to outlive
    // the rows and keep its elements in place.
    for (const ShownImage& s : shown) {
        std::vector<Panel> row{{&s.Picture, false}};
        if (s.Source) {
            row.push_back({&s.Source->Looks, false});
            if (s.Result.Differing > 0) row.push_back({&s.Result.Differences, true});
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace tavrik
