// libFuzzer target: the bytes as a text file loaded into a pane, as "Open" loads a ".txt".
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support.h"
#include "toolkit/charset.h"
#include "toolkit/richedit.h"

namespace {

// Strict UTF-8, told by the value a sequence decodes to rather than by byte
// ranges: shortest form only, no surrogates, nothing above U+10FFFF.
std::optional<std::u32string> StrictUtf8(std::string_view bytes) {
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1, code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        if (bytes.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        out.push_back(code);
        i += length;
    }
    return out;
}

// UTF-16 after its byte-order mark, in the order the mark gives: pairs of
// surrogates joined, anything else of a surrogate, and an odd last byte, as
// U+FFFD. Nothing when the bytes have no such mark.
std::optional<std::u32string> Utf16AfterMark(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    const auto first = static_cast<std::uint8_t>(bytes[0]), second = static_cast<std::uint8_t>(bytes[1]);
    const bool little = first == 0xFF && second == 0xFE;
    if (!little && !(first == 0xFE && second == 0xFF)) return std::nullopt;
    std::vector<char32_t> units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<std::uint8_t>(bytes[i]), b = static_cast<std::uint8_t>(bytes[i + 1]);
        units.push_back(little ? char32_t(b) << 8 | a : char32_t(a) << 8 | b);
    }
    std::u32string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
        }
    }
    if (bytes.size() % 2 != 0) out.push_back(U'\uFFFD');
    return out;
}

// Windows-1250 letters of Slovak and Czech, taken from the code page's chart
// rather than from the decoder, so that a shared wrong table cannot hide.
constexpr std::array<std::pair<std::uint8_t, char32_t>, 42> kKnownLetters = {{
    {0x8A, U'Š'}, {0x8D, U'Ť'}, {0x8E, U'Ž'}, {0x9A, U'š'}, {0x9D, U'ť'}, {0x9E, U'ž'}, {0xBC, U'Ľ'},
    {0xBE, U'ľ'}, {0xC0, U'Ŕ'}, {0xC1, U'Á'}, {0xC4, U'Ä'}, {0xC5, U'Ĺ'}, {0xC8, U'Č'}, {0xC9, U'É'},
    {0xCC, U'Ě'}, {0xCD, U'Í'}, {0xCF, U'Ď'}, {0xD2, U'Ň'}, {0xD3, U'Ó'}, {0xD4, U'Ô'}, {0xD8, U'Ř'},
    {0xD9, U'Ů'}, {0xDA, U'Ú'}, {0xDD, U'Ý'}, {0xE0, U'ŕ'}, {0xE1, U'á'}, {0xE4, U'ä'}, {0xE5, U'ĺ'},
    {0xE8, U'č'}, {0xE9, U'é'}, {0xEC, U'ě'}, {0xED, U'í'}, {0xEF, U'ď'}, {0xF2, U'ň'}, {0xF3, U'ó'},
    {0xF4, U'ô'}, {0xF8, U'ř'}, {0xF9, U'ů'}, {0xFA, U'ú'}, {0xFD, U'ý'}, {0x80, U'€'}, {0xA0, U'\u00A0'},
}};

// What a byte must become: itself in ASCII, its letter when the chart above
// knows it, otherwise any character outside ASCII (nothing stands for that).
std::optional<char32_t> Expected1250(std::uint8_t b) {
    if (b < 0x80) return b;
    for (const auto& [byte, letter] : kKnownLetters)
        if (byte == b) return letter;
    return std::nullopt;
}

void CheckReadsByPosition(tavrik::TRichEdit& pane, const std::u32string& text) {
    const int length = static_cast<int>(text.size());
    for (int p = 0; p <= length + 1; ++p) {
        pane.SetSelStart(p);
        pane.SetSelLength(1);
        const std::u32string_view read = pane.SelText();
        if (p < length) {
            FUZZ_CHECK(read.size() == 1 && read[0] == text[static_cast<std::size_t>(p)]);
        } else {
            FUZZ_CHECK(read.empty());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchFolder() + "/in.txt";
    fuzz::WriteFile(path, data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    tavrik::TRichEdit pane;
    pane.AddLine(std::string_view("an earlier text, which the load must replace"));
    try {
        pane.LoadFromFile(path);
    } catch (const std::exception& error) {
        // A readable regular file of a few kilobytes has no reason to fail.
        FUZZ_FAIL(std::string("LoadFromFile raised: ") + error.what());
    }
    const std::u32string& text = pane.Text();
    FUZZ_CHECK(pane.Capacity() == tavrik::TRichEdit::kLoadedCapacity);

    // Handed over in pieces, as tavrik-cli reads a text, the bytes make the same text.
    const std::size_t piece = 1 + (size > 0 ? data[0] % 7 : 0);
    tavrik::EncodingScan scan;
    for (std::size_t at = 0; at < size; at += piece) scan.Feed(bytes.substr(at, piece));
    tavrik::TextPieces pieces(scan.Encoding());
    std::u32string joined;
    for (std::size_t at = 0; at < size; at += piece) pieces.Feed(bytes.substr(at, piece), joined);
    pieces.Finish(joined);
    FUZZ_CHECK(joined == text);

    // Every CR is followed by an LF and every LF follows a CR.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r') FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == U'\n');
        if (text[i] == U'\n') FUZZ_CHECK(i > 0 && text[i - 1] == U'\r');
    }

    if (const std::optional<std::u32string> wide = Utf16AfterMark(bytes)) {
        FUZZ_CHECK(text == fuzz::WithCrLf(std::u32string_view(*wide)));
    } else if (const std::optional<std::u32string> decoded = StrictUtf8(bytes)) {
        // Valid UTF-8: the same characters, one leading byte-order mark dropped.
        std::u32string_view chars = *decoded;
        if (chars.starts_with(U'\uFEFF')) chars.remove_prefix(1);
        FUZZ_CHECK(text == fuzz::WithCrLf(chars));
    } else {
        // Anything else: one character per byte, ASCII kept, every other byte
        // outside ASCII (so that it never matches a display code or a digit),
        // and saving gives the bytes back.
        const std::string expectedBytes = fuzz::WithCrLf(bytes);
        FUZZ_CHECK(text.size() == expectedBytes.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::optional<char32_t> expected = Expected1250(static_cast<std::uint8_t>(expectedBytes[i]));
            FUZZ_CHECK(expected ? text[i] == *expected : text[i] >= 0x80);
        }
        FUZZ_CHECK(tavrik::EncodeWindows1250(text) == expectedBytes);
    }

    // A break at the very end opens no further line.
    std::size_t breaks = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) breaks += text[i] == U'\r' && text[i + 1] == U'\n';
    const bool open = !text.empty() && !std::u32string_view(text).ends_with(U"\r\n");
    FUZZ_CHECK(pane.LineCount() == static_cast<int>(breaks + (open ? 1 : 0)));

    CheckReadsByPosition(pane, text);

    return 0;
}
