/*
 * Rewrites text one decoded character at a time, copying or escaping it, with the backslash itself
 * doubled so that an escape in the output can't be mistaken for the same letters in the input.
 */
#include "command/terminal_text.h"

#include <cstdint>
#include <cstdio>

#include "toolkit/charset.h"

namespace tavrik {
namespace {

std::string Escaped(const char* format, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Characters that move the cursor, end a line or start a terminal's command.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> c = NextUtf8(text, i);
        if (!c) {
            // The loop has no increment of its own, so this steps past the bad byte; decoding
            // resumes at the next.
            out += Escaped("\\x%02X", static_cast<std::uint8_t>(text[i++]));
        } else if (*c == '\\') {
            out += "\\\\";
        } else if (*c == '\t') {
            out += "\\t";
        } else if (*c == '\n') {
            out += "\\n";
        } else if (*c == '\r') {
            out += "\\r";
        } else if (!IsControl(*c)) {
            out.append(text, start, i - start);
        } else {
            out += Escaped(*c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(*c));
        }
    }
    return out;
}

}  // namespace tavrik
