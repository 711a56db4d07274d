#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hex/listed_images.h"
#include "preview/display_picture.h"
#include "preview/dot_raster.h"
#include "preview/terminal_view.h"

namespace tavrik {

// An image of a listing as preview shows it, and the source bitmap it is
// compared with when one is given.
struct ShownImage {
    int Batch = 0;
    ListedImage Image;
    DotPicture Picture;
    std::optional<SourceDots> Source;
    Comparison Result;
};

// The most panels a row shows: the listing, its source and the differing dots.
inline constexpr int kMostPanelsInARow = 3;

// "image 2, batch 1, 01F8-03EF": `index` counts the images shown from 0.
std::string ImageTitle(std::size_t index, const ShownImage& shown);

// The panels the image shows: 1 alone, 2 with its source, 3 when dots differ.
int PanelCount(const ShownImage& shown);

// The image's terminal lines in `form`: the listing's picture under its title,
// and with a source, the source as a viewer shows it ("source NAME",
// `sourceName` as it is to be printed) and the differing dots when any differ,
// side by side.
std::vector<std::string> TerminalPanels(std::size_t index, const ShownImage& shown, std::string_view sourceName,
                                        const TerminalForm& form);

// The PNG's rows, one an image, in the same order of panels; they point into `shown`.
std::vector<std::vector<Panel>> PanelRows(const std::vector<ShownImage>& shown);

}  // namespace tavrik
