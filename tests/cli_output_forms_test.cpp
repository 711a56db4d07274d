/*
 * Builds small data blocks in memory and compares the C header and the raw bytes made from them
 * with the exact expected text. CommentSafe is tested on its own: it alters names so that they can
 * stand inside a C comment.
 */
#include "cli/output_forms.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(CHeader, WritesOneArrayPerBlockWithItsSourceSizeAndAddresses) {
    const std::vector<DataBlock> blocks{{"a.bmp", 0x0000, {0x00, 0x0A, 0xFF}}, {"b.bmp", 0x01F8, {0x10, 0x20}}};
    // The 2 is the number of bytes on a line and the 1 the number of lines in a bank, so three
    // bytes give bank 1 with two bytes and bank 2 with one.
    const CHeaderStyle style{"Intro.", "GUARD_H", "img", "image", true, 2, 1, "bank"};
    EXPECT_EQ(CHeader(blocks, style),
              "/* Intro. */\n#ifndef GUARD_H\n#define GUARD_H\n"
              "\n/* image 1: a.bmp, 3 bytes at addresses 0000-0002 */\n"
              "static const unsigned char img_1[3] = {\n"
              "    /* bank 1 */\n    0x00, 0x0A,\n    /* bank 2 */\n    0xFF,\n};\n"
              "\n/* image 2: b.bmp, 2 bytes at addresses 01F8-01F9 */\n"
              "static const unsigned char img_2[2] = {\n    /* bank 1 */\n    0x10, 0x20,\n};\n"
              "\n#endif\n");
    // With false the array's name gets no number, and with 0 and an empty label no bank comments
    // are written.
    const CHeaderStyle single{"T.", "T_H", "text", "text image", false, 16, 0, ""};
    EXPECT_EQ(CHeader({blocks.front()}, single),
              "/* T. */\n#ifndef T_H\n#define T_H\n"
              "\n/* text image: a.bmp, 3 bytes at addresses 0000-0002 */\n"
              "static const unsigned char text[3] = {\n    0x00, 0x0A, 0xFF,\n};\n\n#endif\n");
    // The length is given because the first byte is NUL, where a plain literal would end.
    EXPECT_EQ(RawBytes(blocks), std::string("\x00\x0A\xFF\x10\x20", 5));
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
