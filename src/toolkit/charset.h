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
