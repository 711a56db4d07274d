/*
 * Drives the form's click handlers in the order a user would and checks button states, captions,
 * the listing and the saved files. Each test gets a new form and folder from the Program fixture,
 * whose Open, Add and Save return the error box text, so an empty string means success. A bitmap
 * becomes bit text in RichEdit1 on Open, hex records in RichEdit2 on Add and a file on Save, while
 * a text goes straight from Open to Save. The recurring counts come from 84 x 48 pixels: 4032 bits
 * are 504 bytes, listed as 31 records of 16 bytes and one of 8.
 */
#include "app/tavrik.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>

#include "hex/reader.h"
#include "support/bitmaps.h"
#include "support/temp_dir.h"
#include "toolkit/application.h"
#include "toolkit/charset.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// A fresh program in a folder of its own, driven as the window drives it.
class Program : public ::testing::Test {
protected:
    Program() : here_(dir_.Path()) { form_.FormCreate(); }

    // Runs a handler; the error box text, or "" when it succeeded.
    std::string Run(void (TTavrik::*handler)()) {
        const auto box = app_.Dispatch([&] { (form_.*handler)(); });
        return box ? box->Text : "";
    }
    std::string Open(const std::string& name) {
        // The name is captured by value because the chooser stays in form_ after this call has
        // returned.
        form_.OpenDialog1.Chooser = [name](const TOpenDialog&) { return name; };
        return Run(&TTavrik::open1Click);
    }
    std::string Add() { return Run(&TTavrik::Button1Click); }
    std::string Save() { return Run(&TTavrik::Speed2Click); }
    void Bitmap(const std::string& name, const test::PixelBits& pixels) {
        dir_.Write(name, test::MonoBitmapFile(pixels));
    }
    std::string Listing() const { return ToUtf8(form_.RichEdit2.Text()); }

    // Members are built in this order and destroyed in reverse: here_ takes dir_.Path(), so dir_
    // has to come first, and it also outlives here_.
    test::TempDir dir_;
    test::ScopedChdir here_;
    TApplication app_{"/usr/bin/tavrik"};
    TTavrik form_;
};

TEST_F(Program, StartsWithEverythingEmptyAndBothButtonsDisabled) {
    EXPECT_FALSE(form_.Button1.Enabled);
    EXPECT_FALSE(form_.Speed2.Enabled);
    EXPECT_FALSE(form_.RichEdit1.Visible);
    EXPECT_TRUE(form_.RichEdit2.Visible);
    EXPECT_TRUE(form_.Image1.Picture.Empty());
    EXPECT_EQ(form_.Label3.Caption, "");
    EXPECT_EQ(form_.Label2.Caption, "Velkost v bytoch:");
    EXPECT_EQ(form_.State.FileExt, "");
}

TEST_F(Program, OpenSetsTheDialogAndCancellingChangesNothing) {
    form_.OpenDialog1.Chooser = [](const TOpenDialog& dialog) -> std::optional<std::string> {
        EXPECT_EQ(dialog.Options, (TOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofNoChangeDir,
                                                TOpenOption::ofFileMustExist}));
        EXPECT_EQ(dialog.Filter, "TXT a BMP subory (*.bmp;*.txt)|*.bmp;*.txt");
        // An empty optional is how the chooser reports a cancelled dialog.
        return std::nullopt;
    };
    EXPECT_EQ(Run(&TTavrik::open1Click), "");
    EXPECT_EQ(form_.State.FileExt, "");
    EXPECT_FALSE(form_.Button1.Enabled);
}

// One form serves all three rows, so the empty extension of "plain" also shows that the ".BMP"
// left by the row before is overwritten. In "v1.2/noext" the last dot belongs to the folder, and
// the separator after it makes the extension empty.
TEST_F(Program, AnExtensionOtherThanExactlyBmpOrTxtChangesOnlyFileExt) {
    Bitmap("CAPS.BMP", test::AllPixels(false));
    Bitmap("plain", test::AllPixels(false));
    std::filesystem::create_directory(dir_.File("v1.2"));
    Bitmap("v1.2/noext", test::AllPixels(false));
    for (const auto& [name, ext] :
         std::vector<std::pair<std::string, std::string>>{{"CAPS.BMP", ".BMP"}, {"plain", ""}, {"v1.2/noext", ""}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Open(name), "");
        EXPECT_EQ(form_.State.FileExt, ext);
        EXPECT_FALSE(form_.Button1.Enabled);
        EXPECT_TRUE(form_.Image1.Picture.Empty());
        EXPECT_EQ(form_.RichEdit1.Length(), 0);
    }
}

TEST_F(Program, ABitmapGoesFromOpenThroughAddToSave) {
    const test::PixelBits pixels = test::PatternPixels(1);
    Bitmap("logo.bmp", pixels);
    ASSERT_EQ(Open("logo.bmp"), "");
    EXPECT_TRUE(form_.Button1.Enabled);
    EXPECT_TRUE(form_.Speed2.Enabled);
    EXPECT_FALSE(form_.RichEdit1.Visible);
    // One line of bit text for each of the 48 pixel rows.
    EXPECT_EQ(form_.RichEdit1.LineCount(), 48);
    EXPECT_EQ(form_.Image1.Picture.Graphic().Width, 84);
    EXPECT_EQ(form_.State.FileExt, ".bmp");

    ASSERT_EQ(Add(), "");
    EXPECT_FALSE(form_.Button1.Enabled);
    EXPECT_TRUE(form_.Speed2.Enabled);
    EXPECT_EQ(form_.Label3.Caption, "504");
    EXPECT_EQ(form_.RichEdit1.Length(), 0);
    EXPECT_EQ(form_.RichEdit2.LineCount(), 32);
    const std::vector<std::uint8_t> image = test::DisplayImage(pixels);
    // The image bytes start at index 1 of ImageBuf, so 504 of them end before index 505.
    EXPECT_EQ(std::vector<std::uint8_t>(form_.State.ImageBuf.begin() + 1, form_.State.ImageBuf.begin() + 505), image);

    ASSERT_EQ(Save(), "");
    EXPECT_FALSE(form_.Speed2.Enabled);
    EXPECT_EQ(form_.Label3.Caption, "504");
    EXPECT_EQ(dir_.Read("temp.hex"), Listing());
    EXPECT_TRUE(Listing().ends_with("\r\n:00000001FF\r\n"));
    // The 32 data records and the end-of-file record that Save appended.
    EXPECT_EQ(form_.RichEdit2.LineCount(), 33);
}

// Two counters run differently here: the byte total goes on across saves (504, 1008, 1512), while
// the record addresses go back to 0000 after each one.
TEST_F(Program, BatchesFollowOneAnotherAndSaveStartsTheAddressesAgain) {
    Bitmap("a.bmp", test::AllPixels(false));
    ASSERT_EQ(Open("a.bmp"), "");
    ASSERT_EQ(Add(), "");
    ASSERT_EQ(Open("a.bmp"), "");
    ASSERT_EQ(Add(), "");
    EXPECT_EQ(form_.Label3.Caption, "1008");
    EXPECT_EQ(ToUtf8(form_.RichEdit2.Line(32)).substr(3, 4), "01F8");
    ASSERT_EQ(Save(), "");
    EXPECT_EQ(form_.RichEdit2.LineCount(), 65);

    ASSERT_EQ(Open("a.bmp"), "");
    ASSERT_EQ(Add(), "");
    EXPECT_EQ(form_.Label3.Caption, "1512");
    EXPECT_EQ(ToUtf8(form_.RichEdit2.Line(65)).substr(3, 4), "0000");
    ASSERT_EQ(Save(), "");
    EXPECT_EQ(form_.RichEdit2.LineCount(), 98);
    EXPECT_EQ(ToUtf8(form_.RichEdit2.Line(97)), ":00000001FF");
}

TEST_F(Program, SaveWithoutAddWritesTheEndOfFileRecordAlone) {
    Bitmap("a.bmp", test::AllPixels(true));
    ASSERT_EQ(Open("a.bmp"), "");
    ASSERT_EQ(Save(), "");
    EXPECT_EQ(dir_.Read("temp.hex"), ":00000001FF\r\n");
    EXPECT_FALSE(form_.Speed2.Enabled);
    EXPECT_TRUE(form_.Button1.Enabled);
    ASSERT_EQ(Add(), "");
    EXPECT_EQ(ToUtf8(form_.RichEdit2.Line(1)).substr(0, 7), ":100000");
}

// Opening a text does not disable the Add button that the bitmap enabled, and Add then parses
// whatever RichEdit1 holds. Its first character, H, fails as a digit before anything is counted or
// listed.
TEST_F(Program, ATextOpenedAfterAnUnaddedBitmapIsReadAsBitTextByAdd) {
    Bitmap("a.bmp", test::AllPixels(true));
    dir_.Write("hello.txt", "Hello\n");
    ASSERT_EQ(Open("a.bmp"), "");
    ASSERT_EQ(Open("hello.txt"), "");
    EXPECT_TRUE(form_.RichEdit1.Visible);
    EXPECT_EQ(form_.RichEdit1.Text(), U"Hello\r\n");
    EXPECT_TRUE(form_.Button1.Enabled);
    EXPECT_EQ(Add(), "'H' is not a valid integer value.");
    EXPECT_TRUE(form_.Button1.Enabled);
    EXPECT_EQ(form_.Label3.Caption, "");
    EXPECT_EQ(form_.RichEdit2.Length(), 0);

    ASSERT_EQ(Open("a.bmp"), "");
    EXPECT_FALSE(form_.RichEdit1.Visible) << "a bitmap hides and refills the text pane";
    EXPECT_EQ(form_.RichEdit1.LineCount(), 48);
}

// A failed load has already cleared the bit text but leaves the buttons and the picture from
// good.bmp alone. Add therefore runs on an empty pane and fails on an empty string, which keeps it
// enabled for the next row.
TEST_F(Program, ABitmapThatDoesNotLoadLeavesAddEnabledOnAnEmptyPane) {
    Bitmap("good.bmp", test::AllPixels(false));
    ASSERT_EQ(Open("good.bmp"), "");
    dir_.Write("bad.bmp", std::string(700, 'x'));
    // The explicit length keeps the zero byte, which would otherwise end the string. The file has
    // the BM signature but stops inside its header, so it fails as a short read and not as an
    // invalid image.
    dir_.Write("cut.bmp", std::string("BM\x36\x00", 4));
    struct Row {
        const char* file;
        std::string message;
    };
    const Row rows[] = {
        {"bad.bmp", "Bitmap image is not valid."},
        {"cut.bmp", "Stream read error."},
        {"gone.bmp", "Cannot open file \"" + dir_.File("gone.bmp") + "\". No such file or directory."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(Open(row.file), row.message);
        EXPECT_TRUE(form_.Button1.Enabled);
        EXPECT_TRUE(form_.Speed2.Enabled);
        EXPECT_EQ(form_.RichEdit1.Length(), 0);
        EXPECT_EQ(form_.Image1.Picture.Graphic().Width, 84) << "the previous picture stays";
        EXPECT_EQ(form_.State.FileExt, ".bmp");
        EXPECT_EQ(Add(), "'' is not a valid integer value.");
    }
}

// Unlike a damaged file, an empty one loads, replacing the picture with an empty one, and fails
// only when its pixels are read. Bitmap rows are padded to 4 bytes: 84 bits take 12 bytes, and 48
// rows need 576.
TEST_F(Program, AnEmptyBitmapFileIsAnEmptyPictureAndTooShortForBitText) {
    dir_.Write("empty.bmp", "");
    EXPECT_EQ(Open("empty.bmp"),
              "Bitmap \"" + dir_.File("empty.bmp") +
                  "\" is too short for an 84 x 48 one-bit image: its pixel rows need 576 bytes, the file has 0.");
    EXPECT_TRUE(form_.Image1.Picture.Empty());
    EXPECT_EQ(form_.RichEdit1.Length(), 0);
    EXPECT_TRUE(form_.Button1.Enabled);
}

// The end record joins the listing and the addresses return to zero before the write fails, and
// neither is taken back. The retry therefore appends a second end record: 32 data lines and 2 end
// records make 34. Mode 0444 has no write bit at all, which CheckTarget refuses even for root.
TEST_F(Program, AFailedSaveKeepsTheEarlierFileAndTriesAgainWithAnotherEndRecord) {
    Bitmap("a.bmp", test::AllPixels(false));
    dir_.Write("temp.hex", "earlier");
    ::chmod(dir_.File("temp.hex").c_str(), 0444);
    ASSERT_EQ(Open("a.bmp"), "");
    ASSERT_EQ(Add(), "");
    EXPECT_EQ(Save(), "Cannot create file \"" + dir_.File("temp.hex") + "\". Permission denied.");
    EXPECT_TRUE(form_.Speed2.Enabled);
    EXPECT_EQ(form_.State.AddrLow + form_.State.AddrHigh, 0);
    EXPECT_EQ(dir_.Read("temp.hex"), "earlier");

    ::chmod(dir_.File("temp.hex").c_str(), 0644);
    ASSERT_EQ(Save(), "");
    EXPECT_EQ(form_.RichEdit2.LineCount(), 34);
    EXPECT_TRUE(dir_.Read("temp.hex").ends_with(":00000001FF\r\n:00000001FF\r\n"));
}

// With line breaks, one image takes 31 x 45 + 29 = 1424 characters, so 46 of them fill 65504. The
// 47th no longer fits, but the 13 characters of an end record do. The final line count shows that
// no record of the failed image stays behind.
TEST_F(Program, TheFortySeventhImageFailsAndLeavesTheCountAlone) {
    Bitmap("a.bmp", test::AllPixels(false));
    for (int i = 0; i < 46; ++i) {
        ASSERT_EQ(Open("a.bmp"), "");
        ASSERT_EQ(Add(), "");
    }
    ASSERT_EQ(Open("a.bmp"), "");
    EXPECT_EQ(Add(), "RichEdit line insertion error.");
    EXPECT_EQ(form_.Label3.Caption, IntToStr(46 * 504));
    EXPECT_EQ(form_.State.TotalBytes, 46 * 504);
    EXPECT_TRUE(form_.Button1.Enabled);
    EXPECT_EQ(form_.RichEdit1.Length(), 0) << "the bit text was consumed";
    ASSERT_EQ(Save(), "") << "the end-of-file record still fits";
    EXPECT_EQ(form_.RichEdit2.LineCount(), 46 * 32 + 1);
}

// Saving a text replaces the listing with 8192 bytes, which are 512 records of 16 and an end
// record, so the bitmap's 32 lines are gone. The caption shows that size, but TotalBytes keeps the
// 504 of the images, and the next Add continues from there to 1008.
TEST_F(Program, ATextIsSavedAsItsImageAndTheByteCountGoesOnAfterIt) {
    Bitmap("a.bmp", test::AllPixels(false));
    dir_.Write("note.txt", "@Hi");
    ASSERT_EQ(Open("a.bmp"), "");
    ASSERT_EQ(Add(), "");
    ASSERT_EQ(Open("note.txt"), "");
    EXPECT_TRUE(form_.Speed2.Enabled);
    ASSERT_EQ(Save(), "");
    EXPECT_EQ(form_.Label3.Caption, "8192");
    EXPECT_FALSE(form_.Speed2.Enabled);
    EXPECT_EQ(form_.State.TotalBytes, 504);
    EXPECT_EQ(form_.RichEdit2.LineCount(), 513);
    EXPECT_EQ(dir_.Read("text.hex"), Listing());
    // Nine characters of colon, count, address and type come first, so 15 characters reach through
    // the third data byte.
    EXPECT_EQ(Listing().substr(0, 15), ":10000000000722") << "@ first yields 0 at the program's start";

    ASSERT_EQ(Open("note.txt"), "");
    ASSERT_EQ(Save(), "");
    EXPECT_EQ(Listing().substr(0, 15), ":10000000FF0722") << "then the code the last SAVE ended with";

    ASSERT_EQ(Open("a.bmp"), "");
    ASSERT_EQ(Add(), "");
    EXPECT_EQ(form_.Label3.Caption, "1008");
    EXPECT_EQ(ToUtf8(form_.RichEdit2.Line(513)).substr(3, 4), "0000") << "images follow the text listing from 0000";
}

// The listing is complete before the file is written, so a failed save already shows all 513
// lines. The address also stays where the last record left it, 32 x 256 = 8192, and returns to
// zero only when a save succeeds, unlike a bitmap save.
TEST_F(Program, AFailedTextSaveKeepsTheEarlierFileAndSaveStaysEnabled) {
    dir_.Write("note.txt", "Hello");
    dir_.Write("text.hex", "earlier");
    ::chmod(dir_.File("text.hex").c_str(), 0444);
    ASSERT_EQ(Open("note.txt"), "");
    EXPECT_EQ(Save(), "Cannot create file \"" + dir_.File("text.hex") + "\". Permission denied.");
    EXPECT_EQ(dir_.Read("text.hex"), "earlier");
    EXPECT_TRUE(form_.Speed2.Enabled);
    EXPECT_EQ(form_.Label3.Caption, "");
    EXPECT_EQ(form_.State.AddrHigh, 32);
    EXPECT_EQ(form_.RichEdit2.LineCount(), 513);

    ::chmod(dir_.File("text.hex").c_str(), 0644);
    ASSERT_EQ(Save(), "");
    EXPECT_EQ(dir_.Read("text.hex"), Listing());
    EXPECT_EQ(form_.State.AddrHigh, 0);
}

// What the program saves, read back by the strict reader: every batch, with its
// images in address order.
TEST_F(Program, SavedListingsReadBackBatchByBatch) {
    using Bytes = std::vector<std::uint8_t>;
    const auto addImage = [&](unsigned seed) {
        const test::PixelBits pixels = test::PatternPixels(seed);
        Bitmap("picture.bmp", pixels);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
        // has to return the image.
        EXPECT_EQ(Open("picture.bmp"), "");
        EXPECT_EQ(Add(), "");
        return test::DisplayImage(pixels);
    };
    const auto only = [](const HexBatch& batch) {
        EXPECT_EQ(batch.Segments.size(), 1u);
        // The count check above does not stop the test, so a batch without segments gives an empty
        // pair here instead of an access past the end.
        return batch.Segments.empty() ? std::pair<std::uint32_t, Bytes>{}
                                      : std::pair{batch.Segments[0].Start, batch.Segments[0].Bytes};
    };
    Bytes both = addImage(1);
    const Bytes second = addImage(2);
    // The second image starts at the address where the first one ends, so the reader joins both
    // into one segment of 1008 bytes from address 0.
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_EQ(Save(), "");
    const HexFile once = ReadHex(dir_.Read("temp.hex"));
    ASSERT_EQ(once.Batches.size(), 1u);
    EXPECT_EQ(only(once.Batches[0]), std::pair(std::uint32_t{0}, both));

    const Bytes third = addImage(3);
    ASSERT_EQ(Save(), "");
    const std::string text = dir_.Read("temp.hex");
    ASSERT_TRUE(text.ends_with("\r\n:00000001FF\r\n"));
    const HexFile file = ReadHex(text);
    // The second save writes the whole listing again, first batch included, and Records counts the
    // two end records along with the 96 data records.
    EXPECT_EQ(file.Records, 3 * 32 + 2);
    ASSERT_EQ(file.Batches.size(), 2u);
    const HexBatch& a = file.Batches[0];
    const HexBatch& b = file.Batches[1];
    EXPECT_EQ(only(a), std::pair(std::uint32_t{0}, both));
    // Line numbers start at 1 and include the end record: 64 data lines and their end record span
    // 1 to 65, and the 32 of the next batch with theirs span 66 to 98.
    EXPECT_EQ(std::vector<int>({a.FirstLine, a.LastLine, a.DataRecords}), std::vector<int>({1, 65, 64}));
    EXPECT_EQ(only(b), std::pair(std::uint32_t{0}, third));
    EXPECT_EQ(std::vector<int>({b.FirstLine, b.LastLine, b.DataRecords}), std::vector<int>({66, 98, 32}));
}

}  // namespace
}  // namespace tavrik
