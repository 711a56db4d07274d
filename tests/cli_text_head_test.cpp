/*
 * Converts each text twice, once with ConvertText and once with the whole text loaded into the
 * form's pane, and requires the same listing and the same warnings. The table gathers texts where
 * reading only the head, or reading in pieces, could go wrong: breaks, blanks, encodings and marks
 * at awkward places. A last test looks at LoadTextHead itself, to show that a long text is really
 * cut and that the first character left out is still located.
 */
#include "conversion/text_head.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/tavrik.h"
#include "cli/convert.h"
#include "conversion/text_report.h"
#include "support/temp_dir.h"
#include "text/text_listing.h"
#include "text/text_warnings.h"
#include "text/transliteration.h"

namespace tavrik {
namespace {

using namespace std::string_literals;  // the bytes hold NULs

struct Converted {
    std::string Listing;
    std::string Warnings;
};

// The listing and warnings of the whole text in the pane, as the window's Open
// and SAVE give them.
Converted WholeText(const std::string& file, bool noFinalBreak, bool transliterate) {
    TTavrik form;
    form.FormCreate();
    TRichEdit& pane = form.RichEdit1;
    pane.LoadFromFile(file);
    // The text is kept as it was before folding, because warnings must give places in the file,
    // and folding can change how many characters come before a place.
    const std::u32string original = pane.Text();
    if (transliterate) pane.SetText(FoldMarks(original));
    // Just one final break is taken off, so a text that ends in an empty line keeps the break
    // before it.
    if (noFinalBreak && pane.Text().ends_with(U"\r\n")) pane.SetText(pane.Text().substr(0, pane.Text().size() - 2));
    const TextWarnings warnings = WarnText(pane, form.State.CharCode);
    const auto placeOf = [&](int position) {
        const auto at = static_cast<std::size_t>(position);
        // A position in folded text is first traced back to the original and only then turned into
        // a line and column. Without folding, the pane's own text serves.
        return transliterate ? PlaceOf(original, OriginOf(original, at)) : PlaceOf(pane.Text(), at);
    };
    // Without warnings the text is empty, matching a converter that writes nothing to its error
    // stream.
    Converted out{"", warnings.Any() ? TextWarningLines(file, warnings, placeOf, false) : ""};
    BuildTextListing(form.State, pane, form.RichEdit2);
    out.Listing = form.RichEdit2.FileBytes();
    return out;
}

std::string Repeat(const std::string& s, std::size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += s;
    return out;
}

// Far past the head, and past many pieces of the file.
constexpr std::size_t kFar = kTextHeadPositions * 6;

TEST(LoadTextHead, ConvertsAsTheWholeTextWould) {
    struct Row {
        const char* name;
        std::string bytes;
        // Rows set the two options by position, so "true" alone leaves out the final break and
        // "false, true" only folds marks.
        bool noFinalBreak = false;
        bool transliterate = false;
    };
    // Several of these letters take two bytes in UTF-8. Since size() counts bytes, the repeat
    // count below is worked out from bytes, not from characters.
    const std::string letters = "Žltý kôň úpel ďábelské ódy, 0123456789 ~{}\n";
    // Literals that hold NULs need the s suffix, as they would otherwise end at the first one. The
    // rows around kTextPieceBytes repeat a unit of 5 bytes and fill up with the remainder, which
    // gives exactly one piece, or one byte more. In UTF-16 little endian, 3D D8 00 DE is the
    // surrogate pair D83D DE00, one character in four bytes.
    const Row rows[] = {
        {"shorter than the head", "ab\xC3\xA9\r\ncd\n"},
        {"short, final break left out", "ab\ncd\r\n", true},
        {"many lines and unshown characters", Repeat(letters, kFar / letters.size())},
        {"long text, final break left out", Repeat("abc\r\n", kFar / 5), true},
        {"every line break kind across pieces", Repeat("ab\rcd\r\nef\n\n", kFar / 11)},
        {"a long blank run, then a letter past the head on a later line",
         "a" + std::string(kFar, ' ') + Repeat("\r\n  ", 1000) + "Z tail"},
        {"blanks and breaks only after the image", "a" + Repeat(" \n", kFar)},
        {"the image ends in letters, blanks cut by the head", std::string(9000, 'x') + std::string(kFar, ' ') + "q"},
        {"invalid UTF-8 far past the head", Repeat("\xC5\xBEi", kFar) + "\xFF"},
        {"a sequence cut at the very end", Repeat("\xC4\x8D", kFar) + "\xC4"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + Repeat("k\xC3\xB4\xC5\x88 ", kFar / 5)},
        {"UTF-16 little endian, surrogates and an odd end",
         "\xFF\xFE"s + Repeat("a\0\x3D\xD8\x00\xDE\n\0 \0"s, kFar / 8) + "b"},
        {"UTF-16 big endian, lone surrogate", "\xFE\xFF"s + Repeat("\0x\xD8\x00\0 "s, kFar / 6)},
        {"NULs among the first characters", Repeat("a\0b"s, kFar / 3)},
        {"empty", ""},
        {"short Windows-1250", "\x9Elt\xFD k\xF4\xF2\r\n\x80"},
        {"short UTF-16 little endian", "\xFF\xFE"s + "a\0\x3D\xD8\x00\xDE\n\0b"s},
        {"short, a sequence cut at the very end", "ab \xC4"},
        {"exactly a piece, read at once",
         Repeat("ab\xC5\xBE\n", kTextPieceBytes / 5) + std::string(kTextPieceBytes % 5, 'z')},
        {"a piece and a byte, read in pieces",
         Repeat("ab\xC5\xBE\n", kTextPieceBytes / 5) + std::string(kTextPieceBytes % 5 + 1, 'z')},
        {"a piece and a byte, the byte no UTF-8", std::string(kTextPieceBytes, ' ') + "\xE8"},
        {"folded marks", Repeat("e\xCC\x81 \xC4\x8D\n", kFar / 6) + "\xE2\x82\xAC", false, true},
        {"folded, mostly marks", "a" + Repeat("\xCC\x81", kFar) + "b" + Repeat("\xCC\x81 ", kFar) + "\n\xCC\x81Z",
         false, true},
        {"folded, final break left out", Repeat("o\xCC\x88\r\n", kFar / 5), true, true},
    };
    test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = dir.File("t.txt");
        dir.Write("t.txt", row.bytes);
        ConvertRequest request;
        request.Files = {file};
        request.Output = dir.File("t.hex");
        request.NoFinalBreak = row.noFinalBreak;
        request.Transliterate = row.transliterate;
        std::ostringstream err;
        EXPECT_EQ(ConvertText("tavrik-cli", request, err), ExitStatus::Done);
        // The same path goes to both conversions, since the warning lines are built with the
        // file's name and are compared as text.
        const Converted whole = WholeText(file, row.noFinalBreak, row.transliterate);
        EXPECT_EQ(dir.Read("t.hex"), whole.Listing);
        EXPECT_EQ(err.str(), whole.Warnings);
    }
}

TEST(LoadTextHead, HoldsOnlyTheHeadOfALongText) {
    test::TempDir dir;
    // Nothing but blanks and breaks follows the "a" until the Z, so the first visible character
    // left out lies far beyond the head and must be looked for in the rest of the file.
    dir.Write("t.txt", "a" + std::string(kFar, ' ') + "\n\n  Z");
    const TextHead head = LoadTextHead(dir.File("t.txt"));
    EXPECT_FALSE(head.Whole);
    // The head may run somewhat past kTextHeadPositions but must stay well short of the whole
    // text.
    EXPECT_GE(head.Text.size(), kTextHeadPositions);
    EXPECT_LT(head.Text.size(), kFar);
    // Positions count from 0 and each line break counts as two characters: 1 for "a", kFar blanks,
    // 4 for two breaks and 2 blanks put the Z at kFar + 7.
    EXPECT_EQ(head.LeftOut, static_cast<int>(kFar + 7));
    EXPECT_EQ(head.LeftOutPlace.Line, 3);
    EXPECT_EQ(head.LeftOutPlace.Column, 3);
}

}  // namespace
}  // namespace tavrik
