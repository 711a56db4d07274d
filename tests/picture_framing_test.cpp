#include "picture/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Prepare's defaults with the picture's tones kept, so that a dot's lightness
// shows where it comes from.
PrepareChoices Kept() {
    PrepareChoices choices;
    choices.StretchTones = false;
    return choices;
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
            PrepareChoices choices = Kept();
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
        PrepareChoices choices = Kept();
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
        PrepareChoices choices = Kept();
        choices.Frame = row.Frame;
        ExpectDots(FramedLightness(picture, choices), row.Expected);
    }
    // Fill cuts evenly: a picture whose quarters differ shows its two middle ones.
    const WorkingPicture quarters = WorkingPictureOf(PictureOf(4 * kW, kH, [](int x, int) { return x / kW * 60; }), 1);
    PrepareChoices fill = Kept();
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
        PrepareChoices choices = Kept();
        choices.ZoomPercent = row.Zoom;
        choices.OffsetX = row.OffsetX;
        choices.OffsetY = row.OffsetY;
        ExpectDots(FramedLightness(picture, choices), row.Expected);
    }
    // Half as large: each dot the mean of four pixels, white around.
    const WorkingPicture grey = WorkingPictureOf(PictureOf(kW, kH, [](int x, int y) { return (x + y) % 2 * 100; }), 1);
    PrepareChoices half = Kept();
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
        PrepareChoices choices = Kept();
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
        PrepareChoices choices = Kept();
        const DotLightness mean = FramedLightness(picture, choices);
        for (const std::uint8_t dot : mean) ASSERT_GT(dot, 128);
        choices.ThinLines = true;
        // 1000 x 600 fits as 80 x 48, two white columns either side.
        ExpectDots(FramedLightness(picture, choices), [](int x, int) { return x == 2 + 26 ? 0 : -1; });
    }
}

TEST(Framing, APictureNoLargerThanTheDisplayGrowsInWholeSquares) {
    struct Row {
        std::string Name;
        int Width, Height, Zoom;
        int Scale, Left, Top;  // each pixel Scale x Scale dots, the first at Left, Top
    };
    const std::vector<Row> rows = {
        {"the display's own size", kW, kH, 100, 1, 0, 0},
        // Twice fits; the margins of 24 and 14 dots split evenly.
        {"30 x 17", 30, 17, 100, 2, 12, 7},
        {"an icon", 20, 20, 100, 2, 22, 4},
        // An odd margin puts the extra dot on the right and at the bottom.
        {"21 x 15", 21, 15, 100, 3, 10, 1},
        {"an icon zoomed twice", 20, 20, 200, 4, 2, -16},
        {"the display's size zoomed three times", kW, kH, 300, 3, -84, -48},
    };
    for (const Row& row : rows) {
        for (const bool thin : {false, true}) {
            SCOPED_TRACE(row.Name + (thin ? ", thin lines" : ""));
            const WorkingPicture picture = WorkingPictureOf(PictureOf(row.Width, row.Height, Distinct), 1);
            PrepareChoices choices = Kept();
            choices.ZoomPercent = row.Zoom;
            choices.ThinLines = thin;
            ExpectDots(FramedLightness(picture, choices), [&](int x, int y) {
                const int u = x - row.Left, v = y - row.Top;
                if (u < 0 || v < 0 || u >= row.Width * row.Scale || v >= row.Height * row.Scale) return -1;
                return Distinct(u / row.Scale, v / row.Scale);
            });
        }
    }
}

TEST(Framing, TheBackgroundShowsWhereThePictureLeavesTheDisplayUncovered) {
    const WorkingPicture picture = WorkingPictureOf(PictureOf(30, 17, [](int, int) { return 100; }), 1);
    PrepareChoices choices = Kept();
    choices.Background = BackgroundTone::Black;
    const DotLightness dots = FramedLightness(picture, choices);
    EXPECT_EQ(Dot(dots, 0, 0), 0);
    EXPECT_EQ(Dot(dots, 11, 20), 0);
    EXPECT_EQ(Dot(dots, 12, 20), 100);
    // A dot partly covered takes the background for the rest: at 96 % the
    // display's width of picture is 80.64 dots, from 1.68 on.
    const WorkingPicture large = WorkingPictureOf(PictureOf(2 * kW, 2 * kH, [](int, int) { return 100; }), 1);
    choices.ZoomPercent = 96;
    EXPECT_EQ(Dot(FramedLightness(large, choices), 0, 24), 0);
    EXPECT_EQ(Dot(FramedLightness(large, choices), 1, 24), 32);
    EXPECT_EQ(Dot(FramedLightness(large, choices), 2, 24), 100);
}

TEST(Framing, TonesAreStretchedOverThePictureNotTheBackground) {
    // 40 x 24, grown twice to 80 x 48 between white margins two dots wide:
    // its left half 100, its right 150.
    const auto halves = [](int x, int) { return x < 20 ? 100 : 150; };
    const WorkingPicture picture = WorkingPictureOf(PictureOf(40, 24, halves), 1);
    const auto framed = [](int x, int) { return x < 2 || x >= 82 ? -1 : x < 42 ? 0 : 255; };
    ExpectDots(FramedLightness(picture, {}), framed);
    ExpectDots(FramedLightness(picture, Kept()),
               [&](int x, int y) { return x < 2 || x >= 82 ? -1 : halves((x - 2) / 2, y); });
    // Brightness and contrast act after the stretch.
    PrepareChoices darker;
    darker.Brightness = -20;
    ExpectDots(FramedLightness(picture, darker),
               [&](int x, int y) { return std::max(0, (framed(x, y) < 0 ? 255 : framed(x, y)) - 51); });
    // One tone stays as it is.
    const WorkingPicture flat = WorkingPictureOf(PictureOf(kW, kH, [](int, int) { return 128; }), 1);
    ExpectDots(FramedLightness(flat, {}), [](int, int) { return 128; });
}

TEST(Framing, TheMethodIsPickedUnlessOneIsChosen) {
    const WorkingPicture ramp = WorkingPictureOf(PictureOf(kW, kH, [](int x, int) { return x * 255 / (kW - 1); }), 1);
    const WorkingPicture drawing =
        WorkingPictureOf(PictureOf(kW, kH, [](int x, int y) { return (x / 10 + y / 10) % 2 * 255; }), 1);
    EXPECT_EQ(HalftoneOf(ramp, {}).Method, Dither::Atkinson);
    EXPECT_EQ(HalftoneOf(drawing, {}).Method, Dither::None);
    PrepareChoices chosen;
    chosen.PickMethod = false;
    chosen.Halftone.Method = Dither::Ordered;
    EXPECT_EQ(HalftoneOf(ramp, chosen).Method, Dither::Ordered);
    EXPECT_EQ(HalftoneOf(drawing, chosen).Method, Dither::Ordered);
    // Shown, the pick is the method chosen: the same dots.
    const PrepareChoices shown = WithMethodShown(ramp, {});
    EXPECT_FALSE(shown.PickMethod);
    EXPECT_EQ(shown.Halftone.Method, Dither::Atkinson);
    EXPECT_EQ(PreparedDots(ramp, shown), PreparedDots(ramp, {}));
}

TEST(Framing, PreparedDotsHalftoneTheFramedLightness) {
    const WorkingPicture picture = WorkingPictureOf(PictureOf(kW, kH, Distinct), 1);
    PrepareChoices choices = Kept();
    choices.Rotation = 180;
    choices.Contrast = 40;
    choices.PickMethod = false;
    choices.Halftone = {30, Dither::Atkinson, true};
    EXPECT_EQ(PreparedDots(picture, choices), Halftone(FramedLightness(picture, choices), choices.Halftone));
}

}  // namespace
}  // namespace tavrik
