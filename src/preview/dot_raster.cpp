/*
 * Paints DotPictures as enlarged dots into one RGB image, in rows with a margin around each panel.
 * DrawPanels takes the image size from PanelsSize, clears it to paper colour and has DrawPanel
 * place each panel through Fill. Both PanelsSize and DrawPanels work out the margin and panel
 * steps, and they have to agree, since Fill does not check its rectangle against the image.
 */
#include "preview/dot_raster.h"

#include <algorithm>

namespace tavrik {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// A greenish display glass with dark dots, so that the picture reads as the device shows it.
constexpr Rgb kPaper{0xFF, 0xFF, 0xFF};
constexpr Rgb kGlass{0xC4, 0xD0, 0xAE};
constexpr Rgb kGrid{0xB2, 0xBE, 0x9C};
constexpr Rgb kInk{0x1E, 0x26, 0x1C};
constexpr Rgb kDifference{0xD0, 0x1C, 0x1C};

void Fill(RgbImage& image, int x0, int y0, int w, int h, Rgb colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            auto* p = &image.Pixels[3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                                         static_cast<std::size_t>(x))];
            p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
        }
}

void DrawPanel(RgbImage& image, int x0, int y0, const Panel& panel, int scale) {
    // At scale 4 a dot is a 3 x 3 square in the top left of its cell, and the grid colour filled
    // in beforehand shows in the line left to its right and below.
    const int gap = scale >= 3 ? 1 : 0;
    Fill(image, x0, y0, kDisplayColumns * scale, kDisplayRows * scale, gap ? kGrid : kGlass);
    for (int r = 0; r < kDisplayRows; ++r)
        for (int c = 0; c < kDisplayColumns; ++c) {
            const Rgb dot = !panel.Picture->At(c, r) ? kGlass : panel.Differences ? kDifference : kInk;
            Fill(image, x0 + c * scale, y0 + r * scale, scale - gap, scale - gap, dot);
        }
}

}  // namespace

PictureSize PanelsSize(std::int64_t rows, std::int64_t columns, int scale) {
    const std::int64_t dot = scale;
    const std::int64_t margin = 2 * dot;
    // At scale 4, one row of three panels is 8 + 3 * (336 + 8) = 1040 pixels wide and 8 + (192 +
    // 8) = 208 high.
    return {margin + columns * (kDisplayColumns * dot + margin), margin + rows * (kDisplayRows * dot + margin)};
}

RgbImage DrawPanels(const std::vector<std::vector<Panel>>& rows, int scale) {
    const int margin = 2 * scale;
    const int panelWidth = kDisplayColumns * scale, panelHeight = kDisplayRows * scale;
    std::size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    RgbImage image;
    const auto m = static_cast<int>(rows.size());
    const PictureSize size = PanelsSize(m, static_cast<std::int64_t>(columns), scale);
    // The 64-bit sizes are narrowed to int here, so a caller has to refuse too large a picture by
    // PanelsSize before this call.
    image.Width = static_cast<int>(size.Width);
    image.Height = static_cast<int>(size.Height);
    image.Pixels.resize(3 * static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
    Fill(image, 0, 0, image.Width, image.Height, kPaper);
    for (int i = 0; i < m; ++i)
        for (std::size_t j = 0; j < rows[static_cast<std::size_t>(i)].size(); ++j)
            DrawPanel(image, margin + static_cast<int>(j) * (panelWidth + margin), margin + i * (panelHeight + margin),
                      rows[static_cast<std::size_t>(i)][j], scale);
    return image;
}

}  // namespace tavrik
