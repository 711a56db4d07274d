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

// The keywords of C99 and C11, and those of C++17 with its alternative
// tokens ("and", "not"), which cannot be names either; each between spaces.
constexpr std::string_view kKeywords =
    " _Alignas _Alignof _Atomic _Bool _Complex _Generic _Imaginary _Noreturn _Static_assert _Thread_local "
    "alignas alignof and and_eq asm auto bitand bitor bool break case catch char char16_t char32_t class "
    "compl const const_cast constexpr continue decltype default delete do double dynamic_cast else enum "
    "explicit export extern false float for friend goto if inline int long mutable namespace new "
    "noexcept not not_eq nullptr operator or or_eq private protected public register reinterpret_cast "
    "restrict return short signed sizeof static static_assert static_cast struct switch template this "
    "thread_local throw true try typedef typeid typename union unsigned using virtual void volatile "
    "wchar_t while xor xor_eq ";

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kWordCharacters = "_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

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
        for (std::size_t i = at; i < std::min(size, at + perLine); ++i) out += " " + ByteText(block.Bytes[i]) + ",";
        out += "\n";
    }
    out += "};\n";
}

// The one batch of a listing, read back from the very text a SAVE writes.
HexBatch OneBatchOf(std::string_view listing) {
    HexFile file = ReadHex(listing);
    if (file.Batches.size() != 1)
        throw Exception("The listing holds " + std::to_string(file.Batches.size()) + " batches, not 1");
    return std::move(file.Batches.front());
}

constexpr int kImageBytesPerLine = 12;
static_assert(kDisplayColumns % kImageBytesPerLine == 0);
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

std::string BlockBytes(const std::vector<DataBlock>& blocks, const FormChoice& form, CHeaderStyle style) {
    if (form.Form == OutputForm::Binary) return RawBytes(blocks);
    style.Progmem = form.Progmem;
    if (!form.CName.empty()) {
        style.ArrayPrefix = form.CName;
        style.Guard = GuardOfName(form.CName);
    }
    return CHeader(blocks, style);
}

}  // namespace

std::string RawBytes(const std::vector<DataBlock>& blocks) {
    constexpr char kErased = '\xFF';
    std::string out;
    for (const DataBlock& block : blocks) {
        if (block.Address < out.size()) throw std::logic_error("the blocks overlap or are out of address order");
        out.append(block.Address - out.size(), kErased);
        out.append(block.Bytes.begin(), block.Bytes.end());
    }
    return out;
}

std::string CommentSafe(const std::string& text) {
    std::string out;
    for (const char c : text) {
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

std::string GuardOfName(const std::string& name) {
    std::string guard = "TAVRIK_" + name + "_H";
    std::transform(guard.begin(), guard.end(), guard.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return guard;
}

std::string CNameFault(std::string_view name) {
    const std::string given = "\"" + std::string(name) + "\"";
    if (!IsCIdentifier(name))
        return "takes a C identifier (letters, digits and \"_\", not led by a digit), not " + given;
    if (kKeywords.find(" " + std::string(name) + " ") != std::string_view::npos)
        return "takes a name that is no keyword of C or C++, not " + given;
    return "";
}

std::string CHeader(const std::vector<DataBlock>& blocks, const CHeaderStyle& style) {
    const std::string flash = style.Progmem ? "\n * In AVR flash: read the bytes with pgm_read_byte()." : "";
    std::string out = "/* " + style.Intro + flash + " */\n#ifndef " + style.Guard + "\n#define " + style.Guard + "\n";
    if (style.Progmem) out += "#include <avr/pgmspace.h>\n";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const DataBlock& block = blocks[i];
        const std::string name = style.Numbered ? style.ArrayPrefix + "_" + std::to_string(i + 1) : style.ArrayPrefix;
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
    for (std::size_t i = 0; i < images.size(); ++i)
        blocks.push_back({sources.at(i), images[i].Address, {images[i].Bytes.begin(), images[i].Bytes.end()}});
    return BlockBytes(blocks, form, kImageHeader);
}

std::string TextInForm(std::string_view listing, const std::string& source, const FormChoice& form) {
    HexBatch batch = OneBatchOf(listing);
    if (batch.Segments.size() != 1) throw Exception("The text listing is not one run of bytes");
    HexSegment& segment = batch.Segments.front();
    const std::vector<DataBlock> blocks{{source, segment.Start, std::move(segment.Bytes)}};
    return BlockBytes(blocks, form, kTextHeader);
}

}  // namespace tavrik
