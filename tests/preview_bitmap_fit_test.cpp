/*
 * Checks the helpers that recognise a picture given where a bitmap is expected and word the way
 * out, a "tavrik-cli prepare" command to paste into a shell. PictureKind judges by bytes and name,
 * NotABitmap answers for a file on disk with the name as a shell word, and ReadingAPicture adds
 * that answer to the reader's error. The last tests check how a one-bit bitmap suits the listing
 * and the display, and the words used when it does not.
 */
#include "preview/bitmap_fit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/bitmaps.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "toolkit/bmp.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

using namespace std::string_literals;

// The s suffix keeps the NUL bytes: taken as a plain C string, the literal would end after its
// first four bytes.
const std::string kJpegStart = "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01"s;

// The start of an ISO base media file of the given brand.
std::string Box(const char* brand) { return "\0\0\0\x18"s + "ftyp" + brand; }

TEST(ShellWord, QuotesOnlyWhatAShellWouldReadOtherwise) {
    struct Row {
        std::string name;
        std::string word;
    };
    // A single quote cannot be escaped within single quotes, so in it's.bmp the quotes are closed,
    // an escaped one is added and they are opened again. "./" before a leading dash keeps a
    // command from taking the name for an option, and the empty name needs '' to remain a word at
    // all.
    const Row rows[] = {
        {"logo.bmp", "logo.bmp"},
        {"/tmp/a-b_c/v1.2+x=y:z,w@h%.bmp", "/tmp/a-b_c/v1.2+x=y:z,w@h%.bmp"},
        {"my logo.bmp", "'my logo.bmp'"},
        {"it's.bmp", "'it'\\''s.bmp'"},
        {"$(rm -rf ~).bmp", "'$(rm -rf ~).bmp'"},
        {"*.bmp", "'*.bmp'"},
        {"-o.bmp", "./'-o.bmp'"},
        {"", "''"},
        {"Ve\u013Ekos\u0165.bmp", "'Ve\u013Ekos\u0165.bmp'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShellWord(row.name), row.word);
    }
}

TEST(PictureKind, KnowsThePicturesPrepareReadsByTheirBytesThenByTheirNames) {
    struct Row {
        std::string bytes;
        const char* name;
        const char* kind;
    };
    // A signature has to be whole: the PNG one without its final byte and "II*" without the zero
    // after it give nothing. Bytes that say nothing, such as "damaged", leave the choice to the
    // name, while those of a known other format, such as "BM" or "%PDF", settle it and the name is
    // not asked.
    const Row rows[] = {
        {"\x89PNG\r\n\x1A\n\0\0\0\x0D"s, "a.bmp", "a PNG picture"},
        {kJpegStart, "a.bmp", "a JPEG picture"},
        {"GIF87a\x54\0\x30\0"s, "a.bmp", "a GIF picture"},
        {"GIF89a", "a.bmp", "a GIF picture"},
        {"RIFF\x24\0\0\0WEBP"s, "a.bmp", "a WebP picture"},
        {"II*\0\x08\0\0\0"s, "a.bmp", "a TIFF picture"},
        {"MM\0*\0\0\0\x08"s, "a.bmp", "a TIFF picture"},
        {Box("heic"), "a.bmp", "a HEIF picture"},
        {Box("heix"), "a.bmp", "a HEIF picture"},
        {Box("mif1"), "a.bmp", "a HEIF picture"},
        {Box("avif"), "a.bmp", "an AVIF picture"},
        // What the bytes say comes first.
        {"\x89PNG\r\n\x1A\n"s, "photo.jpg", "a PNG picture"},
        // Near misses are no picture, and a name that says none leaves it at that.
        {"RIFF\x24\0\0\0WAVE"s, "a.bmp", ""},
        {Box("mp42"), "a.bmp", ""},
        {"\x89PNG\r\n\x1A"s, "a.bmp", ""},
        {"\xFF\xD8"s, "a.bmp", ""},
        {"GIF90a", "a.bmp", ""},
        {"II*", "a.bmp", ""},
        {"", "a.bmp", ""},
        // Bytes that say nothing leave it to the name, in any case.
        {"", "owl.jpg", "a JPEG picture"},
        {"damaged", "OWL.JPEG", "a JPEG picture"},
        {"", "scan.Tiff", "a TIFF picture"},
        {"", "x.tif", "a TIFF picture"},
        {"", "x.png", "a PNG picture"},
        {"", "x.gif", "a GIF picture"},
        {"", "x.webp", "a WebP picture"},
        {"", "x.heic", "a HEIF picture"},
        {"", "x.HEIF", "a HEIF picture"},
        {"", "x.avif", "an AVIF picture"},
        {"", "notes.txt", ""},
        {"", "png", ""},
        {"", "pictures.png/logo", ""},
        {"", "logo.png.bmp", ""},
        // A bitmap named as a picture is a bitmap: its name is what is wrong. So
        // with the bytes of a format that is no picture of these.
        {"BM\x7E\x02\0\0"s, "logo.png", ""},
        {"%PDF-1.4\n"s, "scan.jpg", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + (" " + testing::PrintToString(row.bytes)));
        EXPECT_EQ(PictureKind(row.bytes, row.name), row.kind);
    }
}

TEST(NotABitmap, NamesThePictureAndThePrepareCommandThatMakesTheBitmap) {
    const test::TempDir dir;
    dir.Write("fake.bmp", kJpegStart + std::string(100, '\x55'));
    dir.Write("my owl.bmp", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s);
    dir.Write("bitmap.png", test::MonoBitmapFile(test::PatternPixels(1)));
    dir.Write("notes.txt", "GIF87 is not here");
    // Opening a FIFO to read blocks until there is a writer, and nothing writes to this one, so a
    // wrong turn would show as a test that hangs.
    ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
    struct Row {
        std::string file, words;
    };
    // The expected commands hold dir's path bare, so the temporary folder's path must have only
    // characters that ShellWord does not quote. The space in "my owl.bmp" puts the whole path in
    // quotes, not just the name.
    const Row rows[] = {
        {dir.File("fake.bmp"), "it is a JPEG picture, not a bitmap; make the bitmap with \"tavrik-cli prepare " +
                                   dir.File("fake.bmp") + " -o NEW.bmp\"."},
        {dir.File("my owl.bmp"), "it is a PNG picture, not a bitmap; make the bitmap with \"tavrik-cli prepare '" +
                                     dir.File("my owl.bmp") + "' -o NEW.bmp\"."},
        // A FIFO is not read, which would wait for a writer, and neither is what is missing.
        {dir.File("pipe.png"), "it is a PNG picture, not a bitmap; make the bitmap with \"tavrik-cli prepare " +
                                   dir.File("pipe.png") + " -o NEW.bmp\"."},
        {"-missing.webp",
         "it is a WebP picture, not a bitmap; make the bitmap with \"tavrik-cli prepare ./'-missing.webp' -o "
         "NEW.bmp\"."},
        {dir.File("bitmap.png"), ""},
        {dir.File("notes.txt"), ""},
        {dir.Path(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(NotABitmap(row.file), row.words);
    }
}

// Gives the reader's own message to compare with, so the test need not spell it out. A file that
// reads well gives "no error", which makes a wrong expectation visible.
std::string ReaderError(const std::string& path) {
    try {
        ReadBmpFile(path);
    } catch (const Exception& error) {
        return error.Message();
    }
    return "no error";
}

// Only the error that says the file is no bitmap gets the mend; the reader's own words stay.
TEST(ReadingAPicture, AddsTheMendToTheReadersErrorForAPictureOnly) {
    const test::TempDir dir;
    // `fake` is known by its bytes although its name says bitmap, `damaged` only by its name, as
    // its bytes are all zero, and `other` by neither.
    const std::string fake = dir.File("fake.bmp"), damaged = dir.File("damaged.jpg"), other = dir.File("other.bmp");
    dir.Write("fake.bmp", kJpegStart + std::string(700, '\x55'));
    dir.Write("damaged.jpg", std::string(700, '\0'));
    dir.Write("other.bmp", "BX" + std::string(700, '\0'));
    dir.Write("cut.jpg", test::MonoBitmapFile(test::PatternPixels(2)).substr(0, 40));
    const auto read = [](const std::string& path) { ReadingAPicture(path, [&] { ReadBmpFile(path); }); };

    for (const std::string& picture : {fake, damaged}) {
        SCOPED_TRACE(picture);
        ASSERT_NE(NotABitmap(picture), "");
        EXPECT_THROW_MSG(read(picture), Exception, "Bitmap image is not valid: " + NotABitmap(picture));
    }
    EXPECT_THROW_MSG(read(other), EInvalidGraphic, "Bitmap image is not valid");
    // A bitmap cut short is a bitmap, whatever its name.
    EXPECT_THROW_MSG(read(dir.File("cut.jpg")), EReadError, ReaderError(dir.File("cut.jpg")));
    const std::string missing = dir.File("missing.jpg");
    EXPECT_THROW_MSG(read(missing), EFOpenError, ReaderError(missing));
    dir.Write("good.bmp", test::MonoBitmapFile(test::PatternPixels(2)));
    EXPECT_NO_THROW(read(dir.File("good.bmp")));
}

TEST(FitOfBitmap, SaysWhenTheDisplayShowsTheListedBitsInverted) {
    const test::TempDir dir;
    const std::string usual = test::MonoBitmapFile(test::PatternPixels(3));  // entry 0 black, entry 1 white
    std::string darkOnes = usual;
    // The two palette entries of 4 bytes each follow 14 bytes of file header and 40 of info
    // header, so they fill bytes 54 to 61. Writing white and then black makes the set bits dark.
    darkOnes.replace(54, 8, "\xFF\xFF\xFF\0\0\0\0\0"s);
    struct Row {
        const char* name;
        std::string bytes, misreads;
        bool shownInverted;
    };
    // Two bytes added at the end move the place where the listing takes the rows from 62 to 64,
    // while the rows still begin at 62. An empty file gives neither finding.
    const Row rows[] = {
        {"light set bits", usual, "", true},
        {"dark set bits", darkOnes, "", false},
        // The listing holds other bytes than the rows, so their palette says nothing of it.
        {"rows not where the listing takes them", usual + "\0\0"s,
         "its pixel rows begin at byte 62, the listing takes them from byte 64", false},
        {"empty", "", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dir.Write("in.bmp", row.bytes);
        const BitmapFit fit = FitOfBitmap(dir.File("in.bmp"));
        EXPECT_EQ(fit.Misreads, row.misreads);
        EXPECT_EQ(fit.ShownInverted, row.shownInverted);
    }
}

TEST(MisreadWords, NameTheFileThenWhatIsWrongThenTheCommandThatMendsIt) {
    // The name stands twice, in plain double quotes for reading and as a shell word in the
    // command.
    EXPECT_EQ(MisreadWords("my logo.bmp", "84 x 42 pixels, the display has 84 x 48"),
              "\"my logo.bmp\": 84 x 42 pixels, the display has 84 x 48. Its listing would not show its picture: "
              "make an 84 x 48 one-bit bitmap of it with \"tavrik-cli prepare 'my logo.bmp' -o NEW.bmp\"");
}

TEST(ShownInvertedWords, SayWhyAndGiveTheCommandWithTheNameAsAShellWord) {
    EXPECT_EQ(ShownInvertedWords("my logo.bmp"),
              "the display shows it inverted: its palette makes its dark pixels clear bits, and a set bit is a dark "
              "dot; to have it shown as a viewer shows it, make it with \"tavrik-cli prepare 'my logo.bmp' -o "
              "NEW.bmp\" (its dark parts become set bits), or draw it with its dark parts as palette entry 1");
    EXPECT_EQ(PrepareCommand("it's.bmp"), "\"tavrik-cli prepare 'it'\\''s.bmp' -o NEW.bmp\"");
}

}  // namespace
}  // namespace tavrik
