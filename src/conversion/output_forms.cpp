/*
 * Turns the text of a finished listing into raw memory bytes or a C header. ImagesInForm and
 * TextInForm read the listing back, make one DataBlock per image or a single one for a text, and
 * hand them to BlockBytes, which picks RawBytes or CHeader and fits one of the two constant styles
 * to the user's choices. CHeader writes the array names as they are given, so a name from the user
 * has to pass CNameFault first. The name lists and the two styles' guards serve that check.
 */
#include "conversion/output_forms.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "display/geometry.h"
#include "hex/format.h"
#include "hex/listed_images.h"
#include "hex/reader.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// Words that cannot name an array, each between spaces: the keywords of C
// (to C23, and GNU C's typeof and asm) and of C++20 with its alternative
// tokens ("and", "not"); those led by "_" and a capital are reserved anyway.
constexpr std::string_view kKeywords =
    " alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class "
    "co_await co_return co_yield compl concept const const_cast consteval constexpr constinit continue decltype "
    "default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline "
    "int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public "
    "register reinterpret_cast requires restrict return short signed sizeof static static_assert static_cast "
    "struct switch template this thread_local throw true try typedef typeid typename typeof typeof_unqual union "
    "unsigned using virtual void volatile wchar_t while xor xor_eq ";

// Macros GCC and clang define before any header (-dM): in GNU C and C++ on
// Linux, and on an AVR.
constexpr std::string_view kPredefined = " AVR i386 linux unix ";

// What a header in flash brings with <avr/pgmspace.h>: its macros, types and
// functions, and the names of <stddef.h> and <stdint.h> that it includes
// (those of <stdint.h> and <inttypes.h> also by their patterns, below).
constexpr std::string_view kPgmspaceNames =
    " NULL PGM_P PGM_VOID_P PROGMEM PSTR PTRDIFF_MAX PTRDIFF_MIN SIG_ATOMIC_MAX SIG_ATOMIC_MIN SIZE_MAX WCHAR_MAX "
    "WCHAR_MIN WINT_MAX WINT_MIN max_align_t memccpy_P memchr_P memcmp_P memcmp_PF memcpy_P memcpy_PF memmem_P "
    "memrchr_P offsetof pgm_get_far_address pgm_read_byte pgm_read_byte_far pgm_read_byte_near pgm_read_dword "
    "pgm_read_dword_far pgm_read_dword_near pgm_read_float pgm_read_float_far pgm_read_float_near pgm_read_ptr "
    "pgm_read_ptr_far pgm_read_ptr_near pgm_read_word pgm_read_word_far pgm_read_word_near prog_char prog_int16_t "
    "prog_int32_t prog_int64_t prog_int8_t prog_uchar prog_uint16_t prog_uint32_t prog_uint64_t prog_uint8_t "
    "prog_void ptrdiff_t size_t strcasecmp_P strcasecmp_PF strcasestr_P strcat_P strcat_PF strchr_P strchrnul_P "
    "strcmp_P strcmp_PF strcpy_P strcpy_PF strcspn_P strlcat_P strlcat_PF strlcpy_P strlcpy_PF strlen_P strlen_PF "
    "strncasecmp_P strncasecmp_PF strncat_P strncat_PF strncmp_P strncmp_PF strncpy_P strncpy_PF strnlen_P "
    "strnlen_PF strpbrk_P strrchr_P strsep_P strspn_P strstr_P strstr_PF strtok_P strtok_rP ";

// The spaces around the name make this a whole-word search: "and" matches " and " but not the
// start of "and_eq". A list must therefore begin and end with a space, or its first or last word
// would never be found. A name that itself holds a space could match across two words, so
// CNameFault calls this only after IsCIdentifier has passed.
bool Listed(std::string_view words, std::string_view name) {
    return words.find(" " + std::string(name) + " ") != std::string_view::npos;
}

// The names C keeps for <stdint.h> and <inttypes.h>: int..._t and uint..._t,
// INT..._MAX, _MIN, _WIDTH or _C (and UINT...), PRI or SCN and a small letter
// or X.
bool IntegerHeaderName(std::string_view name) {
    // Wider than the types that exist: int8_t and uint_fast16_t are caught, and so is a name like
    // internal_t.
    if ((name.starts_with("int") || name.starts_with("uint")) && name.ends_with("_t")) return true;
    if (name.starts_with("INT") || name.starts_with("UINT"))
        for (const std::string_view end : {"_MAX", "_MIN", "_WIDTH", "_C"})
            if (name.ends_with(end)) return true;
    // The size test keeps name[3] in range. PRId32 and PRIX8 are refused, while PRINT passes, its
    // fourth character being a capital other than X.
    if (name.size() > 3 && (name.starts_with("PRI") || name.starts_with("SCN")))
        return name[3] == 'X' || (name[3] >= 'a' && name[3] <= 'z');
    return false;
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kWordCharacters = "_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The emptiness test has to come first, as front() of an empty view is undefined. The spelled-out
// character sets keep the locale out of it, and a byte above 0x7F, such as part of a UTF-8 letter,
// is refused.
bool IsCIdentifier(std::string_view name) {
    return !name.empty() && kDigits.find(name.front()) == std::string_view::npos &&
           name.find_first_not_of(kWordCharacters) == std::string_view::npos;
}

std::string ByteText(std::uint8_t b) { return "0x" + HexDigits(b, 2); }

void AppendArray(std::string& out, const DataBlock& block, const std::string& name, const CHeaderStyle& style) {
    const std::size_t size = block.Bytes.size();
    out += "static const unsigned char " + name + "[" + std::to_string(size) + "]" + (style.Progmem ? " PROGMEM" : "") +
           " = {\n";
    const auto perLine = static_cast<std::size_t>(style.BytesPerLine);
    for (std::size_t at = 0, line = 0; at < size; at += perLine, ++line) {
        if (style.LinesPerGroup > 0 && line % static_cast<std::size_t>(style.LinesPerGroup) == 0)
            out += "    /* " + style.GroupName + " " +
                   std::to_string(line / static_cast<std::size_t>(style.LinesPerGroup) + 1) + " */\n";
        out += "   ";
        // The minimum cuts the last line short when the size is no multiple of perLine. The comma
        // after the last byte is allowed in a C initializer.
        for (std::size_t i = at; i < std::min(size, at + perLine); ++i) out += " " + ByteText(block.Bytes[i]) + ",";
        out += "\n";
    }
    out += "};\n";
}

// The one batch of a listing, read back from the very text a SAVE writes.
HexBatch OneBatchOf(std::string_view listing) {
    HexFile file = ReadHex(listing);
    // No batch at all is refused too, so front() below has an element.
    if (file.Batches.size() != 1)
        throw Exception("The listing holds " + std::to_string(file.Batches.size()) + " batches, not 1");
    return std::move(file.Batches.front());
}

constexpr int kImageBytesPerLine = 12;
// A bank must end at the end of a line. Otherwise the division that gives the lines of a bank
// would round down, and the bank comments would drift away from the banks.
static_assert(kDisplayColumns % kImageBytesPerLine == 0);
// The values follow the field order of CHeaderStyle, so a field added or moved there must be
// matched here and in kTextHeader. Progmem keeps its default, as BlockBytes sets it. The guard has
// to end in "_H", which GuardOfName and CNameFault rely on.
const CHeaderStyle kImageHeader{
    "Display images made by tavrik-cli for the 84 x 48 dot display:\n"
    " * 6 banks of 84 column bytes each, bit 0 of a byte its top dot.",
    "TAVRIK_IMAGES_H",
    "tavrik_image",
    "image",
    true,
    kImageBytesPerLine,
    kDisplayColumns / kImageBytesPerLine,  // the lines of a bank
    "bank"};
// Not numbered, because TextInForm makes exactly one block; a second would define the same array
// again.
const CHeaderStyle kTextHeader{
    "The text image made by tavrik-cli for the 84 x 48 dot display:\n"
    " * the display codes of the text, then 0xFF to the end.",
    "TAVRIK_TEXT_H",
    "tavrik_text",
    "text image",
    false,
    kRecordBytes,  // a line a record of the listing
    0,
    ""};

// The style comes by value, so the changes below leave the shared constants alone. Progmem and
// CName have no effect on the binary form, and any form other than Binary comes out as a C header.
std::string BlockBytes(const std::vector<DataBlock>& blocks, const FormChoice& form, CHeaderStyle style) {
    if (form.Form == OutputForm::Binary) return RawBytes(blocks);
    style.Progmem = form.Progmem;
    if (!form.CName.empty()) {
        style.Guard = GuardOfName(style.Guard, form.CName);
        style.ArrayPrefix = form.CName;
    }
    return CHeader(blocks, style);
}

}  // namespace

// The length of `out` is also the next address to fill. Blocks of 504 bytes at 0 and at 512 give
// 504 bytes, 8 of 0xFF, then 504 more, 1016 in all. A first block at a high address is padded from
// 0 up to it.
std::string RawBytes(const std::vector<DataBlock>& blocks) {
    constexpr char kErased = '\xFF';
    std::string out;
    for (const DataBlock& block : blocks) {
        // Without this check the unsigned subtraction below would wrap round to an enormous
        // padding length.
        if (block.Address < out.size()) throw std::logic_error("the blocks overlap or are out of address order");
        out.append(block.Address - out.size(), kErased);
        out.append(block.Bytes.begin(), block.Bytes.end());
    }
    return out;
}

std::string CommentSafe(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F is negative and would pass for a control
        // character, turning UTF-8 names into question marks.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += '?';
        } else if ((c == '/' && !out.empty() && out.back() == '*') || (c == '*' && !out.empty() && out.back() == '/')) {
            out += ' ';  // "*/" would end the comment, "/*" makes compilers warn
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// Only the "H" is cut off, so the underscore before it stays to join the name. The guard must not
// be empty, as removing more than a view holds is undefined.
std::string GuardOfName(std::string_view guard, std::string_view name) {
    guard.remove_suffix(std::string_view("H").size());
    return std::string(guard) + std::string(name) + "_H";
}

// Gives the first fault found. The identifier test must stay first: it makes front() and back()
// valid further down and keeps spaces out of the list searches.
std::string CNameFault(std::string_view name, bool numbered) {
    const std::string given = "\"" + std::string(name) + "\"";
    if (!IsCIdentifier(name))
        return "takes a C identifier (letters, digits and \"_\", not led by a digit), not " + given;
    if (Listed(kKeywords, name)) return "takes a name that is no keyword of C or C++, not " + given;
    if (name.front() == '_' || name.find("__") != std::string_view::npos)
        return "takes a name that C and C++ leave to the compiler and its library (led by \"_\" or holding "
               "\"__\"), not " +
               given;
    if (numbered && name.back() == '_')
        return "takes a name that does not end in \"_\" (the arrays NAME_1, NAME_2 ... would hold \"__\"), not " +
               given;
    if (name == "main")
        return "takes a name other than main, which C and C++ keep for the program's start, not " + given;
    if (Listed(kPredefined, name))
        return "takes a name that no compiler defines as a macro (AVR, i386, linux, unix), not " + given;
    if (Listed(kPgmspaceNames, name) || IntegerHeaderName(name))
        return "takes a name that <avr/pgmspace.h> and the headers it includes do not declare, not " + given;
    for (const CHeaderStyle* style : {&kImageHeader, &kTextHeader}) {
        const std::string_view guard = style->Guard;
        // Without its "H" the guard is a prefix such as TAVRIK_IMAGES_, so this catches the form's
        // own guard and those GuardOfName builds. An array with such a name would vanish, as the
        // guard is a macro defined as nothing.
        if (name.starts_with(guard.substr(0, guard.size() - 1)) && name.ends_with("_H"))
            return "takes a name that is no include guard of tavrik-cli's headers (TAVRIK_IMAGES_..._H, "
                   "TAVRIK_TEXT_..._H), not " +
                   given;
    }
    return "";
}

std::string CHeader(const std::vector<DataBlock>& blocks, const CHeaderStyle& style) {
    const std::string flash = style.Progmem ? "\n * In AVR flash: read the bytes with pgm_read_byte()." : "";
    std::string out = "/* " + style.Intro + flash + " */\n#ifndef " + style.Guard + "\n#define " + style.Guard + "\n";
    // Must come before the first array, since this header defines PROGMEM.
    if (style.Progmem) out += "#include <avr/pgmspace.h>\n";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const DataBlock& block = blocks[i];
        const std::string name = style.Numbered ? style.ArrayPrefix + "_" + std::to_string(i + 1) : style.ArrayPrefix;
        // The end passed is one past the last byte, computed in 64 bits so that a block reaching
        // the top of the 32-bit addresses does not wrap to 0. An empty block has no last address
        // to show.
        const std::string range =
            block.Bytes.empty()
                ? "no addresses"
                : "addresses " + RangeText(block.Address, std::uint64_t{block.Address} + block.Bytes.size());
        out += "\n/* " + style.What + (style.Numbered ? " " + std::to_string(i + 1) : "") + ": " +
               CommentSafe(block.Source) + ", " + std::to_string(block.Bytes.size()) + " bytes at " + range + " */\n";
        AppendArray(out, block, name, style);
    }
    out += "\n#endif\n";
    return out;
}

std::string ImagesInForm(std::string_view listing, const std::vector<std::string>& sources, const FormChoice& form) {
    const HexBatch batch = OneBatchOf(listing);
    const std::vector<ListedImage> images = ImagesOf(batch);
    std::vector<DataBlock> blocks;
    // Sources are matched to images by index alone, so they must be in the order ImagesOf gives;
    // at() throws when there are fewer sources than images.
    for (std::size_t i = 0; i < images.size(); ++i)
        blocks.push_back({sources.at(i), images[i].Address, {images[i].Bytes.begin(), images[i].Bytes.end()}});
    return BlockBytes(blocks, form, kImageHeader);
}

std::string TextInForm(std::string_view listing, const std::string& source, const FormChoice& form) {
    HexBatch batch = OneBatchOf(listing);
    // A text is written as one array, which has no way to show a gap between runs. No run at all
    // is refused too, so front() is valid.
    if (batch.Segments.size() != 1) throw Exception("The text listing is not one run of bytes");
    HexSegment& segment = batch.Segments.front();
    const std::vector<DataBlock> blocks{{source, segment.Start, std::move(segment.Bytes)}};
    return BlockBytes(blocks, form, kTextHeader);
}

}  // namespace tavrik
