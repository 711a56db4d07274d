#include "conversion/output_forms.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrik {
namespace {

TEST(CHeader, WritesOneArrayPerBlockWithItsSourceSizeAndAddresses) {
    const std::vector<DataBlock> blocks{{"a.bmp", 0x0000, {0x00, 0x0A, 0xFF}}, {"b.bmp", 0x01F8, {0x10, 0x20}}};
    const CHeaderStyle style{"Intro.", "GUARD_H", "img", "image", true, 2, 1, "bank"};
    EXPECT_EQ(CHeader(blocks, style),
              "/* Intro. */\n#ifndef GUARD_H\n#define GUARD_H\n"
              "\n/* image 1: a.bmp, 3 bytes at addresses 0000-0002 */\n"
              "static const unsigned char img_1[3] = {\n"
              "    /* bank 1 */\n    0x00, 0x0A,\n    /* bank 2 */\n    0xFF,\n};\n"
              "\n/* image 2: b.bmp, 2 bytes at addresses 01F8-01F9 */\n"
              "static const unsigned char img_2[2] = {\n    /* bank 1 */\n    0x10, 0x20,\n};\n"
              "\n#endif\n");
    const CHeaderStyle single{"T.", "T_H", "text", "text image", false, 16, 0, ""};
    EXPECT_EQ(CHeader({blocks.front()}, single),
              "/* T. */\n#ifndef T_H\n#define T_H\n"
              "\n/* text image: a.bmp, 3 bytes at addresses 0000-0002 */\n"
              "static const unsigned char text[3] = {\n    0x00, 0x0A, 0xFF,\n};\n\n#endif\n");
}

TEST(RawBytes, IsTheMemoryFromAddressZeroWithErasedBytesWhereNoBlockLies) {
    struct Row {
        const char* name;
        std::vector<DataBlock> blocks;
        std::string bytes;
    };
    const Row rows[] = {
        {"blocks from 0, one after another",
         {{"a", 0, {0x00, 0x0A}}, {"b", 2, {0x10}}},
         std::string("\x00\x0A\x10", 3)},
        {"from an odd address", {{"a", 3, {0x00, 0x0A}}, {"b", 5, {0x10}}}, std::string("\xFF\xFF\xFF\x00\x0A\x10", 6)},
        {"a gap between blocks", {{"a", 0, {0x01}}, {"b", 3, {0x02}}}, std::string("\x01\xFF\xFF\x02", 4)},
        {"no blocks", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RawBytes(row.blocks), row.bytes);
    }
    EXPECT_THROW(RawBytes({{"a", 4, {0x01, 0x02}}, {"b", 5, {0x03}}}), std::logic_error);
}

TEST(CHeader, PutsTheArraysInFlashAndNamesThemAsTheUserSays) {
    struct Row {
        const char* name;
        bool progmem;
        std::string prefix, header;
    };
    const std::vector<DataBlock> blocks{{"a.bmp", 0x0000, {0x01, 0x02}}};
    for (const Row& row : {Row{"in flash", true, "img",
                               "/* Intro.\n * In AVR flash: read the bytes with pgm_read_byte(). */\n"
                               "#ifndef TAVRIK_IMG_H\n#define TAVRIK_IMG_H\n#include <avr/pgmspace.h>\n"
                               "\n/* image 1: a.bmp, 2 bytes at addresses 0000-0001 */\n"
                               "static const unsigned char img_1[2] PROGMEM = {\n    0x01, 0x02,\n};\n\n#endif\n"},
                           Row{"named in capitals and small letters", false, "Logo_2",
                               "/* Intro. */\n#ifndef TAVRIK_LOGO_2_H\n#define TAVRIK_LOGO_2_H\n"
                               "\n/* image 1: a.bmp, 2 bytes at addresses 0000-0001 */\n"
                               "static const unsigned char Logo_2_1[2] = {\n    0x01, 0x02,\n};\n\n#endif\n"}}) {
        SCOPED_TRACE(row.name);
        const CHeaderStyle style{"Intro.", GuardOfName(row.prefix), row.prefix, "image", true, 2, 0, "", row.progmem};
        EXPECT_EQ(CHeader(blocks, style), row.header);
    }
}

TEST(CNameFault, TakesCIdentifiersThatAreNoKeywordOfCOrCpp) {
    struct Row {
        std::string name;
        std::string fault;  // how the fault begins; empty: none
    };
    const std::string notIdentifier = "takes a C identifier";
    const std::string keyword = "takes a name that is no keyword";
    for (const Row& row :
         {Row{"logo", ""}, Row{"_x9", ""}, Row{"Int", ""}, Row{"int_", ""}, Row{"nt", ""}, Row{"", notIdentifier},
          Row{"9lives", notIdentifier}, Row{"a-b", notIdentifier}, Row{"a b", notIdentifier}, Row{"a$", notIdentifier},
          Row{"\xC5\xBDluty", notIdentifier}, Row{"int", keyword}, Row{"restrict", keyword}, Row{"_Generic", keyword},
          Row{"constexpr", keyword}, Row{"xor_eq", keyword}}) {
        SCOPED_TRACE(row.name);
        const std::string fault = CNameFault(row.name);
        EXPECT_EQ(fault.empty(), row.fault.empty()) << fault;
        EXPECT_TRUE(fault.starts_with(row.fault)) << fault;
        EXPECT_TRUE(fault.empty() || fault.ends_with(", not \"" + row.name + "\"")) << fault;
    }
}

TEST(CommentSafe, KeepsANameFromEndingTheCommentOrBreakingTheLine) {
    struct Row {
        const char* name;
        std::string in, out;
    };
    for (const Row& row :
         {Row{"plain", "dir/a b.bmp", "dir/a b.bmp"}, Row{"closer", "x*/y", "x* /y"},
          Row{"closer twice", "*/*/", "* / * /"}, Row{"opener", "a/*b", "a/ *b"}, Row{"line break", "a\nb\r", "a?b?"},
          Row{"escape", "\x1b[2J", "?[2J"}, Row{"utf-8", "\xC5\xBD.bmp", "\xC5\xBD.bmp"}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CommentSafe(row.in), row.out);
    }
}

}  // namespace
}  // namespace tavrik
