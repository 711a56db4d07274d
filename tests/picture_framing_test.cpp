#include "picture/framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/geometry.h"
#include "picture/grey_picture.h"

namespace tavrik {
namespace {

constexpr int kW = kDisplayColumns;
constexpr int kH = kDisplayRows;

GreyPicture PictureOf(int width, int height, const std::function<int(int x, int y)>& value) {
    GreyPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.Pixels.push_back(static_cast<std::uint8_t>(value(x, y)));
    return picture;
}

// Every pixel a value of its own, so that any pixel put in another's place shows.
int Distinct(int x, int y) { return (7 * x + 31 * y) % 256; }

int Dot(const DotLightness& dots, int x, int y) {
    return dots[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)];
}

// Where each dot's lightness comes from, or -1 for white.
void ExpectDots(const DotLightness& dots, const std::function<int(int x, int y)>& expected) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int want = expected(x, y);
            ASSERT_EQ(Dot(dots, x, y), want < 0 ? 255 : want) << "dot " << x << ", " << y;
        }
}

TEST(Framing, APictureOfTheDisplaysSizeComesOutAsItIs) {
    const WorkingPicture picture = WorkingPictureOf(PictureOf(kW, kH, Distinct), 1);
    for (const Framing frame : {Framing::Fit, Framing::Fill, Framing::Stretch}) {
        for (const bool thin : {false, true}) {
            SCOPED_TRACE(static_cast<int>(frame) * 2 + thin);
            PrepareChoices choices;
            choices.Frame = frame;
            choices.ThinLines = thin;
            ExpectDots(FramedLightness(picture, choices), Distinct);
        }
    }
}

TEST(Framing, EachRotationAndMirrorTurnsThePicture) {
    // Wide for 0 and 180 degrees, tall for 90 and 270, so that each fills the
    // display pixel for pixel once turned.
    const GreyPicture wide = PictureOf(kW, kH, Distinct);
    const GreyPicture tall = PictureOf(kH, kW, Distinct);
    struct Row {
        int Rotation;
        bool Mirror;
        std::function<int(int x, int y)> From;  // the dot at (x, y) shows this pixel of the picture
    };
    const std::vector<Row> rows = {
        {0, true, [](int x, int y) { return Distinct(kW - 1 - x, y); }},
        {180, false, [](int x, int y) { return Distinct(kW - 1 - x, kH - 1 - y); }},
        {180, true, [](int x, int y) { return Distinct(x, kH - 1 - y); }},
        // Clockwise: the picture's left column becomes the top row.
        {90, false, [](int x, int y) { return Distinct(y, kW - 1 - x); }},
        {90, true, [](int x, int y) { return Distinct(y, x); }},
        {270, false, [](int x, int y) { return Distinct(kH - 1 - y, x); }},
        {270, true, [](int x, int y) { return Distinct(kH - 1 - y, kW - 1 - x); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Rotation) + (row.Mirror ? " mirrored" : ""));
        PrepareChoices choices;
        choices.Rotation = row.Rotation;
        choices.Mirror = row.Mirror;
        const bool turned = row.Rotation == 90 || row.Rotation == 270;
        const WorkingPicture picture = WorkingPictureOf(turned ? tall : wide, 1);
        ExpectDots(FramedLightness(picture, choices), row.From);
        choices.ThinLines = true;
        ExpectDots(FramedLightness(picture, choices), row.From);
    }
}

TEST(Framing, FitFillAndStretchPlaceAPictureOfAnotherShape) {
    // 2:1, its left half black: the shape shows where each framing puts it.
    const WorkingPicture picture =
        WorkingPictureOf(PictureOf(2 * kW, kH, [](int x, int) { return x < kW ? 0 : 200; }), 1);
    struct Row {
        Framing Frame;
        std::function<int(int x, int y)> Expected;
    };
    const std::vector<Row> rows = {
        // Half the size, centred on white: a band of 24 rows.
        {Framing::Fit, [](int x, int y) { return y < 12 || y >= 36 ? -1
                                                 : x < kW / 2      ? 0
                                                                   : 200; }},
        // Its own size, the middle 84 columns of 168.
        {Framing::Fill, [](int x, int) { return x < kW / 2 ? 0 : 200; }},
        // Half as wide, as tall as it is.
        {Framing::Stretch, [](int x, int) { return x < kW / 2 ? 0 : 200; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Frame));
        PrepareChoices choices;
        choices.Frame = row.Frame;
        ExpectDots(FramedLightness(picture, choices), row.Expected);
    }
    // Fill cuts evenly: a picture whose quarters differ shows its two middle ones.
    const WorkingPicture quarters = WorkingPictureOf(PictureOf(4 * kW, kH, [](int x, int) { return x / kW * 60; }), 1);
    PrepareChoices fill;
    fill.Frame = Framing::Fill;
    ExpectDots(FramedLightness(quarters, fill), [](int x, int) { return x < kW / 2 ? 60 : 120; });
}

TEST(Framing, ZoomAndOffsetMoveThePictureOverTheDisplay) {
    const WorkingPicture picture = WorkingPictureOf(PictureOf(kW, kH, Distinct), 1);
    struct Row {
        std::string Name;
        int Zoom, OffsetX, OffsetY;
        std::function<int(int x, int y)> Expected;
    };
    const std::vector<Row> rows = {
        // Twice as large about the centre: each pixel two dots each way.
        {"zoom 200", 200, 0, 0, [](int x, int y) { return Distinct((x + kW / 2) / 2, (y + kH / 2) / 2); }},
        {"right 5", 100, 5, 0, [](int x, int y) { return x < 5 ? -1 : Distinct(x - 5, y); }},
        {"up 3", 100, 0, -3, [](int x, int y) { return y >= kH - 3 ? -1 : Distinct(x, y + 3); }},
        {"zoom 200, right 50", 200, 50, 0,
         [](int x, int y) { return x < 50 - kW / 2 ? -1 : Distinct((x - 50 + kW / 2) / 2, (y + kH / 2) / 2); }},
        {"off the display", 100, -kW, 0, [](int, int) { return -1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        PrepareChoices choices;
        choices.ZoomPercent = row.Zoom;
        choices.OffsetX = row.OffsetX;
        choices.OffsetY = row.OffsetY;
        ExpectDots(FramedLightness(picture, choices), row.Expected);
    }
    // Half as large: each dot the mean of four pixels, white around.
    const WorkingPicture grey = WorkingPictureOf(PictureOf(kW, kH, [](int x, int y) { return (x + y) % 2 * 100; }), 1);
    PrepareChoices half;
    half.ZoomPercent = 50;
    ExpectDots(FramedLightness(grey, half),
               [](int x, int y) { return x < kW / 4 || x >= 3 * kW / 4 || y < kH / 4 || y >= 3 * kH / 4 ? -1 : 50; });
}

TEST(Framing, ToneKeepsGreysAtZeroAndReachesItsEnds) {
    // Every grey once, and more.
    const WorkingPicture picture =
        WorkingPictureOf(PictureOf(kW, kH, [](int x, int y) { return (x + kW * y) % 256; }), 1);
    const auto grey = [](int x, int y) { return (x + kW * y) % 256; };
    struct Row {
        std::string Name;
        int Brightness, Contrast;
        std::function<int(int v)> Curve;
    };
    const std::vector<Row> rows = {
        {"none", 0, 0, [](int v) { return v; }},
        {"black", -100, 0, [](int) { return 0; }},
        {"white", 100, 0, [](int) { return 255; }},
        {"flat", 0, -100, [](int) { return 128; }},
        {"lighter", 20, 0, [](int v) { return std::min(255, v + 51); }},
        // Four times as steep about mid grey: only 96 to 159 stay off the ends.
        {"steep", 0, 100, [](int v) { return v <= 95    ? 0
                                             : v >= 160 ? 255
                                                        : 4 * v - 382; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        PrepareChoices choices;
        choices.Brightness = row.Brightness;
        choices.Contrast = row.Contrast;
        ExpectDots(FramedLightness(picture, choices), [&](int x, int y) { return row.Curve(grey(x, y)); });
    }
}

TEST(Framing, ThinLinesKeepALineThatTheMeanLoses) {
    // A 1-pixel black line down a picture of 12 and 36 pixels a dot: the
    // second is shrunk to its working picture first.
    for (const int scale : {12, 36}) {
        SCOPED_TRACE(scale);
        const int width = 1000 * scale / 12, height = 600 * scale / 12, line = width / 3;
        const WorkingPicture picture =
            WorkingPictureOf(PictureOf(width, height, [&](int x, int) { return x == line ? 0 : 255; }), 1);
        EXPECT_EQ(picture.Darkest.Pixels.empty(), scale == 12);
        PrepareChoices choices;
        const DotLightness mean = FramedLightness(picture, choices);
        for (const std::uint8_t dot : mean) ASSERT_GT(dot, 128);
        choices.ThinLines = true;
        // 1000 x 600 fits as 80 x 48, two white columns either side.
        ExpectDots(FramedLightness(picture, choices), [](int x, int) { return x == 2 + 26 ? 0 : -1; });
    }
}

TEST(Framing, PreparedDotsHalftoneTheFramedLightness) {
    const WorkingPicture picture = WorkingPictureOf(PictureOf(kW, kH, Distinct), 1);
    PrepareChoices choices;
    choices.Rotation = 180;
    choices.Contrast = 40;
    choices.Halftone = {30, Dither::Atkinson, true};
    EXPECT_EQ(PreparedDots(picture, choices), Halftone(FramedLightness(picture, choices), choices.Halftone));
}

}  // namespace
}  // namespace tavrik
