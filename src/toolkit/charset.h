#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// Decodes a text file for a pane: UTF-16 after its byte-order mark (FF FE little
// endian, FE FF big endian), an unpaired surrogate or an odd last byte each read
// as U+FFFD; else strict UTF-8 (a leading byte-order mark is not text) when the
// whole file is valid UTF-8, otherwise Windows-1250, one byte per character.
// Every line break (CR LF, lone LF, lone CR) becomes CR LF.
std::u32string DecodeText(std::string_view bytes);

// The encodings DecodeText reads a text in.
enum class TextEncoding { Utf16LittleEndian, Utf16BigEndian, Utf8, Windows1250 };

// Decides the encoding DecodeText reads a file in from its bytes handed over a
// piece at a time, so that the file need not be held.
class EncodingScan {
public:
    void Feed(std::string_view piece);
    // After the last piece, or once it is decided.
    TextEncoding Encoding() const;
    bool Decided() const { return !utf8_; }

private:
    std::string start_;    // the first bytes, where a byte-order mark is
    std::string pending_;  // UTF-8 not yet whole
    bool utf8_ = true;
};

// Decodes a file handed over a piece at a time as DecodeText decodes it whole,
// in the encoding an EncodingScan of it gives: the characters of each piece,
// line breaks CR LF, are appended to `out` as soon as they are whole.
class TextPieces {
public:
    explicit TextPieces(TextEncoding encoding) : encoding_(encoding) {}
    void Feed(std::string_view piece, std::u32string& out, bool last = false);
    // After the last piece: what is left, as a cut-off end is read.
    void Finish(std::u32string& out) { Feed({}, out, true); }

private:
    TextEncoding encoding_;
    std::string pending_;
    char32_t previous_ = 0;
    bool started_ = false;  // the byte-order mark is off
};

// Whether a decoded text is bytes that no text holds, as UTF-16 without its
// byte-order mark, or a binary file, gives: among its first kNoTextJudged
// characters a NUL, or more than one in 32 another C0 control (tab, line feed,
// form feed and carriage return aside).
inline constexpr std::size_t kNoTextJudged = 65536;
bool LooksLikeNoText(std::u32string_view text);
inline constexpr std::string_view kNoTextWords =
    "it holds NUL or other control characters, which no text has: it looks like UTF-16 without a byte-order mark, "
    "or no text at all";

// Makes every line break of a text CR LF, as the pane holds them.
std::u32string NormalizeLineBreaks(std::u32string_view text);

// One byte per character, as the pane writes its text to a file: Windows-1250,
// with "?" for a character the code page has no byte for.
std::string EncodeWindows1250(std::u32string_view text);
// The same into `out`, which takes text.size() bytes.
void EncodeWindows1250(std::u32string_view text, char* out);

std::string ToUtf8(std::u32string_view text);

// Decodes one strict UTF-8 sequence at bytes[i] and advances i past it: no
// overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequence.
// Nothing, and i unchanged, when the bytes there are not such a sequence.
std::optional<char32_t> NextUtf8(std::string_view bytes, std::size_t& i);

}  // namespace tavrik
