/*
 * Turns blocks of listed bytes into the two forms other than Intel HEX: plain binary and a C
 * header. Both keep the blocks in the order given. For the header, CHeader writes the include
 * guard and a comment per block, passing the source name through CommentSafe, and AppendArray adds
 * the block's bytes.
 */
#include "cli/output_forms.h"

#include "hex/listed_images.h"
#include "hex/reader.h"

namespace tavrik {
namespace {

std::string ByteText(std::uint8_t b) { return "0x" + HexDigits(b, 2); }

void AppendArray(std::string& out, const DataBlock& block, const std::string& name, const CHeaderStyle& style) {
    const std::size_t size = block.Bytes.size();
    out += "static const unsigned char " + name + "[" + std::to_string(size) + "] = {\n";
    // Must be at least 1, since the loop below advances by it.
    const auto perLine = static_cast<std::size_t>(style.BytesPerLine);
    for (std::size_t at = 0, line = 0; at < size; at += perLine, ++line) {
        if (style.LinesPerGroup > 0 && line % static_cast<std::size_t>(style.LinesPerGroup) == 0)
            out += "    /* " + style.GroupName + " " +
                   std::to_string(line / static_cast<std::size_t>(style.LinesPerGroup) + 1) + " */\n";
        out += "   ";
        // The last line may be short: 20 bytes at 8 per line give 8, 8 and 4.
        for (std::size_t i = at; i < std::min(size, at + perLine); ++i) out += " " + ByteText(block.Bytes[i]) + ",";
        out += "\n";
    }
    out += "};\n";
}

}  // namespace

// Addresses are dropped and gaps are not filled, so blocks at 0 and 0x100 end up side by side.
std::string RawBytes(const std::vector<DataBlock>& blocks) {
    std::string out;
    for (const DataBlock& block : blocks) out.append(block.Bytes.begin(), block.Bytes.end());
    return out;
}

std::string CommentSafe(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            // A line break or other control character would otherwise break up the one-line
            // comment.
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

std::string CHeader(const std::vector<DataBlock>& blocks, const CHeaderStyle& style) {
    std::string out = "/* " + style.Intro + " */\n#ifndef " + style.Guard + "\n#define " + style.Guard + "\n";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const DataBlock& block = blocks[i];
        // Without numbers each block would get the same array name, so that style suits a single
        // block.
        const std::string name = style.Numbered ? style.ArrayPrefix + "_" + std::to_string(i + 1) : style.ArrayPrefix;
        // The end is one past the last byte, added in 64 bits so that it cannot wrap: 16 bytes at
        // 0 give 0 and 16.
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

}  // namespace tavrik
