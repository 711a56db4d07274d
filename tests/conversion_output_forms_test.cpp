/*
 * Checks the forms in which converted data leaves the program: a C header with arrays, or raw
 * memory bytes. CHeader and RawBytes take the same blocks, each with a source name, a start
 * address and its bytes. GuardOfName and CNameFault deal with the array name a user may choose,
 * one deriving the include guard and the other explaining why a name is refused. CommentSafe keeps
 * a source name from disturbing the comment it is written into.
 */
#include "conversion/output_forms.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrik {
namespace {

TEST(CHeader, WritesOneArrayPerBlockWithItsSourceSizeAndAddresses) {
    const std::vector<DataBlock> blocks{{"a.bmp", 0x0000, {0x00, 0x0A, 0xFF}}, {"b.bmp", 0x01F8, {0x10, 0x20}}};
    // By position: opening comment, guard, array name, label in the comments, whether arrays are
    // numbered, bytes per line, lines per bank and the word for a bank. With 2 bytes per line and
    // 1 line per bank, the three bytes of a.bmp take two lines and two banks. Bank numbers start
    // again at 1 in each array.
    const CHeaderStyle style{"Intro.", "GUARD_H", "img", "image", true, 2, 1, "bank"};
    EXPECT_EQ(CHeader(blocks, style),
              "/* Intro. */\n#ifndef GUARD_H\n#define GUARD_H\n"
              "\n/* image 1: a.bmp, 3 bytes at addresses 0000-0002 */\n"
              "static const unsigned char img_1[3] = {\n"
              "    /* bank 1 */\n    0x00, 0x0A,\n    /* bank 2 */\n    0xFF,\n};\n"
              "\n/* image 2: b.bmp, 2 bytes at addresses 01F8-01F9 */\n"
              "static const unsigned char img_2[2] = {\n    /* bank 1 */\n    0x10, 0x20,\n};\n"
              "\n#endif\n");
    // Without numbering the array is called just text and its comment has no number. Zero lines
    // per bank leaves the bank comments out.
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
    // Literals with NUL bytes are given a length, or they would end at the first one. Data that
    // starts at address 3 is preceded by three FF bytes, so a byte's position in the output equals
    // its address. Gaps between blocks are filled in the same way.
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
    // Block a covers addresses 4 and 5, and b starts at 5. Two blocks claiming one address have no
    // single right answer, so this throws instead of letting one win.
    EXPECT_THROW(RawBytes({{"a", 4, {0x01, 0x02}}, {"b", 5, {0x03}}}), std::logic_error);
}

TEST(CHeader, PutsTheArraysInFlashAndNamesThemAsTheUserSays) {
    struct Row {
        const char* name;
        bool progmem;
        std::string prefix, header;
    };
    const std::vector<DataBlock> blocks{{"a.bmp", 0x0000, {0x01, 0x02}}};
    // The flash variant adds three things that belong together: the note on pgm_read_byte, the
    // include of avr/pgmspace.h and PROGMEM on the array. The second row shows that the capitals
    // of the name are kept in the guard and in the array name.
    for (const Row& row : {Row{"in flash", true, "img",
                               "/* Intro.\n * In AVR flash: read the bytes with pgm_read_byte(). */\n"
                               "#ifndef TAVRIK_IMAGES_img_H\n#define TAVRIK_IMAGES_img_H\n#include <avr/pgmspace.h>\n"
                               "\n/* image 1: a.bmp, 2 bytes at addresses 0000-0001 */\n"
                               "static const unsigned char img_1[2] PROGMEM = {\n    0x01, 0x02,\n};\n\n#endif\n"},
                           Row{"named in capitals and small letters", false, "Logo_2",
                               "/* Intro. */\n#ifndef TAVRIK_IMAGES_Logo_2_H\n#define TAVRIK_IMAGES_Logo_2_H\n"
                               "\n/* image 1: a.bmp, 2 bytes at addresses 0000-0001 */\n"
                               "static const unsigned char Logo_2_1[2] = {\n    0x01, 0x02,\n};\n\n#endif\n"}}) {
        SCOPED_TRACE(row.name);
        // The guard is derived from the same prefix as the arrays, so headers made with different
        // names can be included together.
        const CHeaderStyle style{
            "Intro.", GuardOfName("TAVRIK_IMAGES_H", row.prefix), row.prefix, "image", true, 2, 0, "", row.progmem};
        EXPECT_EQ(CHeader(blocks, style), row.header);
    }
}

TEST(GuardOfName, FollowsTheNameAsItIsWithinTheFormsOwnGuard) {
    struct Row {
        const char* name;
        std::string_view guard, given, made;
    };
    // The name goes in before the final _H with its case unchanged, so icons and Icons get
    // different guards. Even IMAGES gives a guard different from the default one.
    for (const Row& row : {Row{"small letters", "TAVRIK_IMAGES_H", "icons", "TAVRIK_IMAGES_icons_H"},
                           Row{"a capital", "TAVRIK_IMAGES_H", "Icons", "TAVRIK_IMAGES_Icons_H"},
                           Row{"the default's own word", "TAVRIK_IMAGES_H", "IMAGES", "TAVRIK_IMAGES_IMAGES_H"},
                           Row{"a text", "TAVRIK_TEXT_H", "logo", "TAVRIK_TEXT_logo_H"}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GuardOfName(row.guard, row.given), row.made);
    }
}

// A name that is acceptable on its own may still fail in a header of images, because a number is
// added to it: int_ would become int__1, and a double underscore is reserved. That is why the kind
// of header is passed along with the name.
TEST(CNameFault, TakesOnlyNamesThatCCppAndPgmspaceLeaveFree) {
    // Names of one answer: the fault, which ends with the name given ("" for
    // none), for a header of images (numbered) or of a text.
    struct Group {
        const char* name;
        std::string fault;
        bool numbered;
        std::vector<std::string> names;
    };
    // The accepted names are near misses such as Int, nt and mains, which shows that whole words
    // are compared and that case counts. Where several rules apply, the expected text fixes which
    // one is told: _Generic is refused for its underscore, not as a keyword, and a lone underscore
    // as reserved, not for its ending.
    const std::vector<Group> groups{
        {"taken", "", true, {"logo",   "Int",      "nt",     "x9",     "a_b",         "Concept",
                             "final",  "override", "module", "import", "PROGMEMx",    "interval",
                             "uint8",  "INT8",     "PRI",    "PRIDE",  "TAVRIK_LOGO", "TAVRIK_IMAGES",
                             "images", "Linux",    "mains"}},
        {"taken for a text", "", false, {"int_", "logo_"}},
        {"no identifier",
         "takes a C identifier (letters, digits and \"_\", not led by a digit), not ",
         true,
         {"", "9lives", "a-b", "a b", "a$", "\xC5\xBDluty"}},
        {"keywords of C, C++20 and GNU C, alternative tokens",
         "takes a name that is no keyword of C or C++, not ",
         true,
         {"int", "restrict", "typeof", "constexpr", "xor_eq", "and", "not", "bitor", "concept", "requires", "char8_t",
          "co_await", "co_yield", "co_return", "consteval", "constinit", "asm"}},
        {"reserved identifiers, predefined macros and operators among them",
         "takes a name that C and C++ leave to the compiler and its library (led by \"_\" or holding \"__\"), not ",
         true,
         {"_Generic", "_Pragma", "__FILE__", "__attribute__", "__flash", "__cplusplus", "_x9", "a__b", "_"}},
        {"reserved, for a text too",
         "takes a name that C and C++ leave to the compiler and its library (led by \"_\" or holding \"__\"), not ",
         false,
         {"_Pragma", "_"}},
        {"numbered arrays that would hold __",
         "takes a name that does not end in \"_\" (the arrays NAME_1, NAME_2 ... would hold \"__\"), not ",
         true,
         {"int_", "logo_"}},
        {"main", "takes a name other than main, which C and C++ keep for the program's start, not ", false, {"main"}},
        {"predefined macros",
         "takes a name that no compiler defines as a macro (AVR, i386, linux, unix), not ",
         true,
         {"unix", "linux", "AVR", "i386"}},
        {"<avr/pgmspace.h>, <stddef.h>, <stdint.h> and <inttypes.h>",
         "takes a name that <avr/pgmspace.h> and the headers it includes do not declare, not ",
         true,
         {"PROGMEM",   "PGM_P",      "PGM_VOID_P", "PSTR",     "prog_char", "pgm_read_byte", "strlen_P",
          "memcpy_PF", "size_t",     "NULL",       "offsetof", "uint8_t",   "int_least16_t", "UINT8_MAX",
          "INT16_C",   "INTPTR_MIN", "SIZE_MAX",   "PRIu8",    "SCNx16",    "PRIX32"}},
        {"the headers' own guards",
         "takes a name that is no include guard of tavrik-cli's headers (TAVRIK_IMAGES_..._H, TAVRIK_TEXT_..._H), not ",
         false,
         {"TAVRIK_IMAGES_H", "TAVRIK_TEXT_H", "TAVRIK_IMAGES_icons_H", "TAVRIK_TEXT_logo_H"}},
    };
    for (const Group& group : groups) {
        for (const std::string& name : group.names) {
            SCOPED_TRACE(std::string(group.name) + ": " + name);
            // A refusal ends with the name in quotes, while an accepted name gives an empty
            // string. The quoted name is therefore added only for groups that have a fault.
            EXPECT_EQ(CNameFault(name, group.numbered), group.fault.empty() ? "" : group.fault + "\"" + name + "\"");
        }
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
