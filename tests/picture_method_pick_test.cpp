#include "picture/method_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrik {
namespace {

GreyPicture PictureOf(const std::function<int(int x, int y)>& grey) {
    GreyPicture picture{200, 100, {}};
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) picture.Pixels.push_back(static_cast<std::uint8_t>(grey(x, y)));
    return picture;
}

// A fixed pseudo-random number from 0 to n - 1 for each pixel, as a photo's grain.
int Grain(int x, int y, int n) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093U ^ static_cast<std::uint32_t>(y) * 19349663U;
    h = h * 2654435761U;
    return static_cast<int>((h >> 16) % static_cast<std::uint32_t>(n));
}

TEST(MethodPick, ADrawingIsThresholdedAndAPhotoDithered) {
    // A disc of ink on paper: its edge a ring of greys, one pixel wide.
    const auto disc = [](int ink, int paper, int noise) {
        return [=](int x, int y) {
            const int d2 = (x - 100) * (x - 100) + (y - 50) * (y - 50);
            const int base = d2 < 35 * 35 ? ink : d2 < 36 * 36 ? (ink + paper) / 2 : paper;
            return std::clamp(base + Grain(x, y, 2 * noise + 1) - noise, 0, 255);
        };
    };
    struct Row {
        std::string Name;
        std::function<int(int x, int y)> Grey;
        Dither Picked;
    };
    const std::vector<Row> rows = {
        {"black on white", disc(0, 255, 0), Dither::None},
        {"navy ink on cream, compressed", disc(50, 230, 8), Dither::None},
        {"a grey logo on white", disc(150, 255, 3), Dither::None},
        {"a ramp", [](int x, int) { return x * 255 / 199; }, kPhotoDither},
        {"a photo's grain", [](int x, int y) { return 60 + Grain(x, y, 140); }, kPhotoDither},
        // A lit scene: light and shadow, each with its own spread of greys.
        {"light and shade", [](int x, int y) { return (x < 100 ? 40 : 170) + Grain(x, y, 60); }, kPhotoDither},
        {"one grey", [](int, int) { return 128; }, kPhotoDither},
        {"two greys too close to keep apart", disc(120, 135, 0), kPhotoDither},
        // A soft edge is a photo's, not a drawing's.
        {"a blurred disc", [](int x, int) { return std::clamp((x - 50) * 255 / 100, 0, 255); }, kPhotoDither},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const GreyPicture picture = PictureOf(row.Grey);
        EXPECT_EQ(PickedMethod(picture), row.Picked);
        EXPECT_EQ(LooksLikeDrawing(picture), row.Picked == Dither::None);
    }
}

}  // namespace
}  // namespace tavrik
