/*
 * Tests how shown images become titled panels, both as terminal text and as rows of picture
 * pointers. Shown builds an image in one of three states: alone, with a matching source, or with a
 * differing one. These states give one, two or three panels, and both kinds of output are checked
 * for the same order: listing, source, differing dots.
 */
#include "preview/image_panels.h"

#include <gtest/gtest.h>
#include <array>

namespace tavrik {
namespace {

// The panels under test draw the picture stored beside these bytes, so the bytes need not agree
// with it.
const std::array<std::uint8_t, kDisplayImageBytes> kBytes{};

DotPicture Dot(int column, int row) {
    DotPicture picture;
    picture.Set(column, row, true);
    return picture;
}

// The second image of batch 3 at 01F8; compared with a source when `dotsDiffer`
// is given, the listing and the source then one dot apart or the same.
ShownImage Shown(std::optional<bool> dotsDiffer) {
    ShownImage shown{3, {0x1F8, kBytes}, Dot(0, 0), std::nullopt, {}};
    if (!dotsDiffer) return shown;
    // In the differing case the source's stored bits and its look are different pictures, so a
    // panel drawn from the wrong one would fail the tests.
    shown.Source = SourceDots{Dot(0, 0), *dotsDiffer ? Dot(5, 7) : Dot(0, 0), "", false};
    shown.Result = Compare(shown.Picture, shown.Source->Looks);
    return shown;
}

TEST(ImageTitle, NamesTheImageItsBatchAndItsAddresses) {
    // The index counts from 0 and the title from 1. The image covers 504 bytes, so its last
    // address is 01F8 + 01F7 = 03EF.
    EXPECT_EQ(ImageTitle(1, Shown(std::nullopt)), "image 2, batch 3, 01F8-03EF");
}

TEST(TerminalPanels, ShowTheListingThenItsSourceThenTheDifferingDots) {
    const std::string title = "image 2, batch 3, 01F8-03EF";
    const ShownImage alone = Shown(std::nullopt), same = Shown(false), differing = Shown(true);
    EXPECT_EQ(PanelCount(alone), 1);
    EXPECT_EQ(PanelCount(same), 2);
    EXPECT_EQ(PanelCount(differing), 3);
    // Dot (0, 0) is set only in the listing and (5, 7) only in the source, so the differing
    // picture holds both.
    DotPicture both = Dot(0, 0);
    both.Set(5, 7, true);
    // Three panels fit in one row of the first form, while the second form has to put the third
    // panel on a new row.
    for (const TerminalForm form : {TerminalForm{DotCells::HalfBlocks, 3}, TerminalForm{DotCells::Braille, 2}}) {
        SCOPED_TRACE(static_cast<int>(form.Cells));
        const auto panel = [&](const DotPicture& picture, const std::string& name) {
            // The expected text uses the real panel drawing, so this test covers the choice,
            // titles and order of panels and leaves the drawing to its own tests.
            return TerminalPanel(picture, name, form.Cells);
        };
        EXPECT_EQ(TerminalPanels(1, alone, "", form), SideBySide({panel(Dot(0, 0), title)}, form));
        EXPECT_EQ(TerminalPanels(1, same, "a.bmp", form),
                  SideBySide({panel(Dot(0, 0), title), panel(Dot(0, 0), "source a.bmp")}, form));
        EXPECT_EQ(
            TerminalPanels(1, differing, "b\\n.bmp", form),
            SideBySide({panel(Dot(0, 0), title), panel(Dot(5, 7), "source b\\n.bmp"), panel(both, "differing dots")},
                       form));
    }
}

TEST(PanelRows, OneRowAnImageWithTheDifferingDotsInRedLast) {
    const std::vector<ShownImage> shown{Shown(std::nullopt), Shown(false), Shown(true)};
    const std::vector<std::vector<Panel>> rows = PanelRows(shown);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 1u);
    ASSERT_EQ(rows[1].size(), 2u);
    ASSERT_EQ(rows[2].size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Addresses are compared, not contents: the panels point into `shown`, which must
        // therefore outlive the rows and stay unmoved.
        EXPECT_EQ(rows[i][0].Picture, &shown[i].Picture);
        if (rows[i].size() > 1) {
            EXPECT_EQ(rows[i][1].Picture, &shown[i].Source->Looks);
        }
        for (std::size_t p = 0; p < rows[i].size(); ++p) EXPECT_EQ(rows[i][p].Differences, p == 2);
    }
    EXPECT_EQ(rows[2][2].Picture, &shown[2].Result.Differences);
    EXPECT_LE(static_cast<int>(rows[2].size()), kMostPanelsInARow);
}

}  // namespace
}  // namespace tavrik
