#include "toolkit/charset.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tavrik {

namespace {

// Windows-1250 bytes 0x80 to 0xFF. The five bytes the code page leaves
// unassigned (81, 83, 88, 90, 98) stand for the C1 control of the same value,
// so that every byte is still one character and survives a round trip.
constexpr std::array<char32_t, 128> kWindows1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Decodes one strict UTF-8 sequence at bytes[i]; advances i. No overlong forms,
// no surrogates, nothing above U+10FFFF, no cut-off sequence.
std::optional<char32_t> NextUtf8(std::string_view bytes, std::size_t& i) {
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    const std::uint8_t lead = at(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return std::nullopt;
    }
    if (i + static_cast<std::size_t>(length) > bytes.size()) return std::nullopt;
    char32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const std::uint8_t b = at(i + static_cast<std::size_t>(k));
        if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return std::nullopt;
        code = (code << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    return code;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();)
        if (!NextUtf8(bytes, i)) return false;
    return true;
}

char32_t FromWindows1250(std::uint8_t b) { return b < 0x80 ? b : kWindows1250High[b - 0x80]; }

// Appends one decoded character, turning every kind of line break into CR LF.
// `pendingCr` carries a CR whose LF may follow.
template <typename Out>
void PutNormalized(Out& out, char32_t c, bool& pendingCr) {
    if (pendingCr) {
        out(U'\r');
        out(U'\n');
        pendingCr = false;
        if (c == U'\n') return;
    }
    if (c == U'\r') {
        pendingCr = true;
    } else if (c == U'\n') {
        out(U'\r');
        out(U'\n');
    } else {
        out(c);
    }
}

// Runs `decode` over the text twice: once to count, once to fill, so a large file
// is stored without the slack of a growing buffer.
template <typename Decode>
std::u32string DecodeNormalized(Decode decode) {
    std::size_t count = 0;
    bool pendingCr = false;
    auto counter = [&](char32_t) { ++count; };
    decode([&](char32_t c) { PutNormalized(counter, c, pendingCr); });
    if (pendingCr) count += 2;

    std::u32string text;
    text.reserve(count);
    pendingCr = false;
    auto append = [&](char32_t c) { text.push_back(c); };
    decode([&](char32_t c) { PutNormalized(append, c, pendingCr); });
    if (pendingCr) text.append(U"\r\n");
    return text;
}

}  // namespace

std::u32string DecodeText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        return DecodeNormalized([bytes](auto&& put) {
            for (std::size_t i = 0; i < bytes.size();) put(*NextUtf8(bytes, i));
        });
    }
    return DecodeNormalized([bytes](auto&& put) {
        for (const char b : bytes) put(FromWindows1250(static_cast<std::uint8_t>(b)));
    });
}

std::u32string NormalizeLineBreaks(std::u32string_view text) {
    return DecodeNormalized([text](auto&& put) {
        for (const char32_t c : text) put(c);
    });
}

std::string EncodeWindows1250(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char byte = '?';
        for (std::size_t k = 0; k < kWindows1250High.size(); ++k)
            if (kWindows1250High[k] == c) byte = static_cast<char>(0x80 + k);
        out.push_back(byte);
    }
    return out;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u32string FromUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (auto c = NextUtf8(utf8, i)) {
            out.push_back(*c);
        } else {
            out.push_back(U'\uFFFD');
            ++i;
        }
    }
    return out;
}

}  // namespace tavrik
