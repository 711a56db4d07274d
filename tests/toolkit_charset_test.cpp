#include "toolkit/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

TEST(DecodeText, ValidUtf8IsOneCharacterPerCodePointWithoutTheByteOrderMark) {
    struct Row {
        const char* name;
        std::string bytes;
        std::u32string text;
    };
    const Row rows[] = {
        {"ascii", "Hello", U"Hello"},
        {"two-byte letters", "\xC3\xA9\xC4\xBE", U"\u00E9\u013E"},  // é ľ
        {"byte-order mark dropped",
         "\xEF\xBB\xBF"
         "A",
         U"A"},
        {"four-byte character", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a mark later on is text", "A\xEF\xBB\xBF", U"A\uFEFF"},
        {"empty", "", U""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeText(row.bytes), row.text);
    }
}

TEST(DecodeText, AnythingButStrictUtf8IsReadAsWindows1250) {
    struct Row {
        const char* name;
        std::string bytes;
        std::u32string text;
    };
    const Row rows[] = {
        {"East European letters", "\xBE\xE9\x9A", U"\u013E\u00E9\u0161"},  // ľ é š
        {"overlong slash", "\xC0\xAF", U"\u0154\u017B"},
        {"surrogate", "\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},
        {"cut-off sequence", "A\xC3", U"A\u0102"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\u00F4\u0090\u20AC\u20AC"},
        {"unassigned bytes stay one character each", "\x81\x83\x88\x90\x98", U"\u0081\u0083\u0088\u0090\u0098"},
        {"mark is not stripped from a legacy file", "\xEF\xBB\xBF\xFF", U"\u010F\u00BB\u017C\u02D9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeText(row.bytes), row.text);
    }
}

// A file's encoding is scanned with plain ASCII passed over eight bytes at a
// time, anything else a byte at a time: a letter of two bytes, a lone byte
// that is no UTF-8, a sequence cut short and an overlong one, at every place in
// and across those eight bytes and in the tail shorter than eight, give the
// encoding and the text that DecodeText gives the whole file.
TEST(EncodingScan, EveryPlaceOfAByteAboveAsciiIsTakenAsOnTheBytewisePath) {
    struct Row {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::u32string text;  // what the bytes read as among ASCII
    };
    const Row rows[] = {
        {"a letter of two bytes", "\xC3\xA9", TextEncoding::Utf8, U"\u00E9"},     // é
        {"a lone byte, no UTF-8", "\xE9", TextEncoding::Windows1250, U"\u00E9"},  // é
        {"a sequence cut short",
         "\xC3"
         "a",
         TextEncoding::Windows1250, U"\u0102a"},                                           // Ă, then a
        {"an overlong sequence", "\xC0\xAF", TextEncoding::Windows1250, U"\u0154\u017B"},  // Ŕ Ż
    };
    const std::string ascii = "abcdefghijklmnopqrstuvwx";  // three words of eight
    for (const Row& row : rows) {
        for (std::size_t at = 0; at <= ascii.size(); ++at) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(at));
            const std::string bytes = ascii.substr(0, at) + row.bytes + ascii.substr(at);
            EncodingScan scan;
            scan.Feed(bytes);
            EXPECT_EQ(scan.Encoding(), row.encoding);
            std::u32string text;
            for (const char c : ascii.substr(0, at)) text += static_cast<char32_t>(c);
            text += row.text;
            for (const char c : ascii.substr(at)) text += static_cast<char32_t>(c);
            EXPECT_EQ(DecodeText(bytes), text);
        }
    }
}

TEST(DecodeText, Utf16AfterItsByteOrderMark) {
    using namespace std::string_literals;  // the bytes hold NULs
    struct Row {
        const char* name;
        std::string bytes;
        std::u32string text;
    };
    const Row rows[] = {
        {"little endian",
         "\xFF\xFE"
         "A\0\x0C\x01"s,
         U"A\u010C"},
        {"big endian",
         "\xFE\xFF"
         "\0A\x01\x0C"s,
         U"A\u010C"},
        {"a surrogate pair",
         "\xFF\xFE"
         "\x3D\xD8\x00\xDE"s,
         U"\U0001F600"},
        {"a high surrogate alone, then a letter",
         "\xFF\xFE"
         "\x3D\xD8"
         "B\0"s,
         U"\uFFFDB"},
        {"a low surrogate alone",
         "\xFE\xFF"
         "\xDE\x00\0B"s,
         U"\uFFFDB"},
        {"a high surrogate at the end",
         "\xFF\xFE"
         "\x3D\xD8"s,
         U"\uFFFD"},
        {"an odd last byte",
         "\xFF\xFE"
         "A\0B"s,
         U"A\uFFFD"},
        {"the mark alone", "\xFF\xFE", U""},
        {"line breaks",
         "\xFF\xFE"
         "a\0\n\0b\0\r\0"s,
         U"a\r\nb\r\n"},
        {"no mark: UTF-8 with NULs", "A\0B\0"s, U"A\0B\0"s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeText(row.bytes), row.text);
    }
}

TEST(LooksLikeNoText, ANulOrControlsInMoreThanOneCharacterIn32) {
    using namespace std::string_literals;
    const std::u32string letters(31, U'a');
    struct Row {
        const char* name;
        std::u32string text;
        bool noText;
    };
    const Row rows[] = {
        {"letters, tabs, line breaks, form feeds", U"a\tb\r\nc\f", false},
        {"one NUL", U"Hello\0"s, true},
        {"one control in 32", letters + U"\x01", false},
        {"one control in 31", letters.substr(1) + U"\x1B", true},
        {"a NUL past the judged part", std::u32string(kNoTextJudged, U'a') + U"\0"s, false},
        {"empty", U"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LooksLikeNoText(row.text), row.noText);
    }
    EXPECT_TRUE(LooksLikeNoText(DecodeText("H\0i\0"s)));  // UTF-16 without its mark
}

TEST(DecodeText, EveryLineBreakBecomesCrLf) {
    EXPECT_EQ(DecodeText("a\r\nb\nc\rd\n\re\r"), U"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    EXPECT_EQ(DecodeText("\xE9\n"), U"\u00E9\r\n");  // the Windows-1250 road too
}

TEST(EncodeWindows1250, IsTheInverseOfTheLegacyDecodingForEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') all.push_back(static_cast<char>(b));
    all += "\xFF";  // keeps the whole not valid UTF-8
    EXPECT_EQ(EncodeWindows1250(DecodeText(all)), all);
    EXPECT_EQ(EncodeWindows1250(U"A\U0001F600"), "A?");
}

TEST(ToUtf8, IsTheInverseOfTheUtf8Decoding) {
    const std::string bytes = "ABC \xC3\xA9\xC4\xBE\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(ToUtf8(DecodeText(bytes)), bytes);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// However the file is cut into pieces, its text is the one DecodeText gives.
TEST(TextPieces, DecodeAsDecodeTextDoesTheWholeFile) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "ab\r\ncd\ref\n\ngh",
        "\xEF\xBB\xBF\xC5\xBE\xF0\x9F\x98\x80\r\n\xC3\xA9",  // UTF-8 with its mark
        "\xEF\xBB",                                          // a cut mark is Windows-1250
        "\xC5\xBE\xC5\xBE\xC5\xBE\xC5",                      // a sequence cut at the end
        "\xC5\xBE\xC5\xBE\xFF\xC5\xBE",                      // one bad byte
        "\xFF\xFE"
        "a\0\x3D\xD8\x00\xDE\r\0\n\0\x3D\xD8"s,  // a high surrogate last
        "\xFE\xFF\0a\xDC\x00\0\r\0\r\x01"s,      // a lone low surrogate, an odd last byte
        "\xFF",
        "",
    };
    for (const std::string& bytes : texts) {
        for (std::size_t size = 1; size <= 5; ++size) {
            SCOPED_TRACE(::testing::PrintToString(bytes) + " in pieces of " + std::to_string(size));
            EncodingScan scan;
            for (std::size_t at = 0; at < bytes.size() && !scan.Decided(); at += size)
                scan.Feed(std::string_view(bytes).substr(at, size));
            TextPieces pieces(scan.Encoding());
            std::u32string text;
            for (std::size_t at = 0; at < bytes.size(); at += size)
                pieces.Feed(std::string_view(bytes).substr(at, size), text);
            pieces.Finish(text);
            EXPECT_EQ(text, DecodeText(bytes));
        }
    }
}

}  // namespace
}  // namespace tavrik
