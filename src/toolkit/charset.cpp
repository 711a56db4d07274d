#include "toolkit/charset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "toolkit/large_buffer.h"

namespace tavrik {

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

char32_t FromWindows1250(std::uint8_t b) { return b < 0x80 ? b : kWindows1250High[b - 0x80]; }

// How many positions a character takes once its line breaks are CR LF: a CR
// becomes CR LF, an LF right after a CR is already counted, any other LF
// becomes CR LF.
inline std::size_t Width(char32_t c, char32_t previous) {
    if (c == U'\r') return 2;
    if (c == U'\n') return previous == U'\r' ? 0 : 2;
    return 1;
}

// Hands over a character with its line break as CR LF, as the pane holds it.
template <typename Push>
void PutNormalized(char32_t c, char32_t previous, Push push) {
    if (c == U'\r' || (c == U'\n' && previous != U'\r')) {
        push(U'\r');
        push(U'\n');
    } else if (c != U'\n') {
        push(c);
    }
}

// Fills a text of known length through a small buffer, so that the text's
// memory is written once and never grows.
class Writer {
public:
    // Room for `length` characters, of which `likely` are expected.
    Writer(std::size_t length, std::size_t likely) { ReserveLarge(text_, length, likely); }

    void Put(char32_t c, char32_t previous) {
        PutNormalized(c, previous, [this](char32_t k) { Push(k); });
    }
    std::u32string Finish() {
        text_.append(chunk_.data(), used_);
        return std::move(text_);
    }

private:
    void Push(char32_t c) {
        chunk_[used_++] = c;
        if (used_ == chunk_.size()) {
            text_.append(chunk_.data(), used_);
            used_ = 0;
        }
    }

    std::u32string text_;
    std::array<char32_t, 1024> chunk_;  // a page; left uninitialised: filled before it is read
    std::size_t used_ = 0;
};

// Hands over the characters of strict UTF-8 bytes up to the first byte that
// begins no whole sequence, and returns where that is.
template <typename Put>
std::size_t EachUtf8(std::string_view bytes, Put put) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b < 0x80) {
            ++i;
            put(b);
        } else if (const std::optional<char32_t> decoded = NextUtf8(bytes, i)) {
            put(*decoded);
        } else {
            break;
        }
    }
    return i;
}

// How many of the bytes are whole strict UTF-8 sequences, up to the first that
// is not. ASCII is passed over a word at a time, as a whole file is checked.
std::size_t WholeUtf8(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080U;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint64_t word = 0;
        if (i + sizeof word <= bytes.size()) {
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & kHighBits) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80)
            ++i;
        else if (!NextUtf8(bytes, i))
            break;
    }
    return i;
}

// Strict UTF-8 decoded with every line break as CR LF, or nothing when the
// bytes are not UTF-8. One pass: room is reserved for the most characters the
// bytes can make (a line break byte may become two), and only what is written
// is ever touched, so the unused rest costs no memory. One character a byte is
// faulted in ahead: a text of letters outside ASCII takes a little more memory
// than it fills, at most four bytes for each byte of the file.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
    const auto breaks = static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](char b) { return b == '\r' || b == '\n'; }));
    Writer out(bytes.size() + breaks, bytes.size());
    char32_t previous = 0;
    if (EachUtf8(bytes, [&](char32_t c) {
            out.Put(c, previous);
            previous = c;
        }) != bytes.size())
        return std::nullopt;
    return out.Finish();
}

// Counts, then writes, the characters that `each` hands to its callback, with
// every line break as CR LF.
template <typename Each>
std::u32string Normalized(Each each) {
    std::size_t length = 0;
    char32_t previous = 0;
    each([&](char32_t c) {
        length += Width(c, previous);
        previous = c;
    });
    Writer out(length, length);
    previous = 0;
    each([&](char32_t c) {
        out.Put(c, previous);
        previous = c;
    });
    return out.Finish();
}

constexpr char32_t kReplacement = 0xFFFD;

// UTF-16 as Windows editors save it, the byte-order mark taken off: a surrogate
// without its other half, and an odd last byte, are each U+FFFD. Bytes that are
// not the file's last stop before a unit whose other half may follow; returns
// how many were taken.
template <typename Put>
std::size_t EachUtf16(std::string_view bytes, bool bigEndian, Put put, bool last = true) {
    const auto unit = [&](std::size_t k) -> char32_t {
        const char32_t first = static_cast<std::uint8_t>(bytes[2 * k]);
        const char32_t second = static_cast<std::uint8_t>(bytes[2 * k + 1]);
        return bigEndian ? (first << 8U) | second : (second << 8U) | first;
    };
    const auto high = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto low = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    std::size_t units = bytes.size() / 2;
    if (!last && units > 0 && high(unit(units - 1))) --units;
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        if (high(u) && k + 1 < units && low(unit(k + 1))) {
            put(0x10000 + ((u - 0xD800) << 10U) + (unit(++k) - 0xDC00));
        } else {
            put(high(u) || low(u) ? kReplacement : u);
        }
    }
    if (!last) return 2 * units;
    if (bytes.size() % 2 != 0) put(kReplacement);
    return bytes.size();
}

bool Control(char32_t c) { return c < 0x20 && c != U'\t' && c != U'\n' && c != U'\f' && c != U'\r'; }

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-16 by the byte-order mark the bytes begin with, if any.
std::optional<TextEncoding> Utf16Of(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return TextEncoding::Utf16LittleEndian;
    if (bytes.starts_with("\xFE\xFF")) return TextEncoding::Utf16BigEndian;
    return std::nullopt;
}

// The bytes of a file's start that are no text: the byte-order mark.
std::size_t MarkLength(std::string_view start, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) return start.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
    return encoding == TextEncoding::Windows1250 ? 0 : 2;
}

}  // namespace

std::u32string DecodeText(std::string_view bytes) {
    if (const std::optional<TextEncoding> utf16 = Utf16Of(bytes))
        return Normalized([&](auto put) { EachUtf16(bytes.substr(2), *utf16 == TextEncoding::Utf16BigEndian, put); });
    if (std::optional<std::u32string> text = DecodeUtf8(bytes.substr(MarkLength(bytes, TextEncoding::Utf8))))
        return std::move(*text);
    return Normalized([&](auto put) {
        for (const char b : bytes) put(FromWindows1250(static_cast<std::uint8_t>(b)));
    });
}

// The start is held until the byte-order mark can be told; a sequence the
// piece before cut off until it is whole.
void EncodingScan::Feed(std::string_view piece) {
    if (start_.size() < kUtf8Mark.size()) start_.append(piece.substr(0, kUtf8Mark.size() - start_.size()));
    if (Utf16Of(start_)) utf8_ = false;
    if (!utf8_) return;
    // The longest sequence is 4 bytes: fewer left over may be cut.
    constexpr std::size_t kLongest = 4;
    if (!pending_.empty()) {
        const std::size_t had = pending_.size();
        pending_.append(piece.substr(0, kLongest - 1));
        const std::size_t taken = WholeUtf8(pending_);
        if (taken == 0) {
            utf8_ = pending_.size() < kLongest;
            return;
        }
        piece.remove_prefix(taken - had);
        pending_.clear();
    }
    const std::size_t taken = WholeUtf8(piece);
    utf8_ = piece.size() - taken < kLongest;
    pending_.assign(piece.substr(taken));
}

TextEncoding EncodingScan::Encoding() const {
    if (const std::optional<TextEncoding> utf16 = Utf16Of(start_)) return *utf16;
    return utf8_ && pending_.empty() ? TextEncoding::Utf8 : TextEncoding::Windows1250;
}

void TextPieces::Feed(std::string_view piece, std::u32string& out, bool last) {
    pending_.append(piece);
    if (!started_) {
        if (pending_.size() < kUtf8Mark.size() && !last) return;
        pending_.erase(0, MarkLength(pending_, encoding_));
        started_ = true;
    }
    const auto put = [&](char32_t c) {
        PutNormalized(c, previous_, [&](char32_t k) { out.push_back(k); });
        previous_ = c;
    };
    std::size_t taken = pending_.size();
    switch (encoding_) {
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian:
        taken = EachUtf16(pending_, encoding_ == TextEncoding::Utf16BigEndian, put, last);
        break;
    case TextEncoding::Utf8: taken = EachUtf8(pending_, put); break;
    case TextEncoding::Windows1250:
        for (const char b : pending_) put(FromWindows1250(static_cast<std::uint8_t>(b)));
        break;
    }
    pending_.erase(0, taken);
}

std::u32string NormalizeLineBreaks(std::u32string_view text) {
    return Normalized([&](auto put) {
        for (const char32_t c : text) put(c);
    });
}

bool LooksLikeNoText(std::u32string_view text) {
    const std::u32string_view judged = text.substr(0, std::min<std::size_t>(text.size(), kNoTextJudged));
    if (judged.find(U'\0') != std::u32string_view::npos) return true;
    const auto controls = static_cast<std::size_t>(std::count_if(judged.begin(), judged.end(), Control));
    return controls * 32 > judged.size();
}

std::string EncodeWindows1250(std::u32string_view text) {
    std::string out(text.size(), '\0');
    EncodeWindows1250(text, out.data());
    return out;
}

void EncodeWindows1250(std::u32string_view text, char* out) {
    // Written by index: a listing is all ASCII, and push_back per byte cost
    // more than the rest of the save.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            out[i] = static_cast<char>(c);
            continue;
        }
        char byte = '?';
        for (std::size_t k = 0; k < kWindows1250High.size(); ++k)
            if (kWindows1250High[k] == c) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        out[i] = byte;
    }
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

}  // namespace tavrik
