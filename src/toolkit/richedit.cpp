/*
 * Keeps a pane's text as one string of 32-bit characters and finds its lines by searching for CR
 * LF, with no index to keep in step. Adding lines checks the capacity first, while loading
 * replaces the text and raises the capacity. Changes to the text also change the revision, and
 * those that can shorten it bring the selection back inside, because SelText reads without a
 * bounds check. Saving encodes the text piece by piece.
 */
#include "toolkit/richedit.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include "toolkit/charset.h"
#include "toolkit/errors.h"
#include "toolkit/large_buffer.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

namespace tavrik {

namespace {

constexpr std::u32string_view kLineBreak = U"\r\n";

template <typename Char>
void AppendWidened(std::u32string& text, std::basic_string_view<Char> s) {
    const std::size_t old = text.size();
    text.resize(old + s.size());
    // Goes through the unsigned type so that a char of 0x80 or more widens to 0x80 and not, where
    // char is signed, to 0xFFFFFF80.
    std::transform(s.begin(), s.end(), text.begin() + static_cast<std::ptrdiff_t>(old),
                   [](Char c) { return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(c)); });
}

// Appends a line that holds no line break of its own, if it fits.
template <typename Char>
void AddLineTo(std::u32string& text, int capacity, std::basic_string_view<Char> line) {
    // Exactly one break is added whichever side it goes on, so "abc" needs 5 positions. The check
    // comes before any change, so a refused line leaves the text as it was.
    if (text.size() + line.size() + kLineBreak.size() > static_cast<std::size_t>(capacity))
        throw EOutOfResources("RichEdit line insertion error");
    // The text keeps its kind of ending: "a" plus "b" gives "a\r\nb", while "a\r\n" plus "b" gives
    // "a\r\nb\r\n".
    const bool breakFirst = !text.empty() && !std::u32string_view(text).ends_with(kLineBreak);
    if (breakFirst) text += kLineBreak;
    AppendWidened(text, line);
    if (!breakFirst) text += kLineBreak;
}

// find_first_of looks each character up in the set with memchr, a call per
// character on ADD's and SAVE's hot path.
template <typename Char>
bool HasLineBreak(std::basic_string_view<Char> s) {
    return std::any_of(s.begin(), s.end(), [](Char c) { return c == Char('\r') || c == Char('\n'); });
}

}  // namespace

void TRichEdit::SetText(std::u32string_view text) {
    text_ = NormalizeLineBreaks(text);
    ++revision_;
    // The start is clamped first, since the length is limited by what follows it: a selection of 5
    // at 4 in a new text of 6 becomes 2 at 4.
    selStart_ = std::min(selStart_, Length());
    selLength_ = std::min(selLength_, Length() - selStart_);
}

bool TRichEdit::EndsWithLineBreak() const { return std::u32string_view(text_).ends_with(kLineBreak); }

int TRichEdit::LineCount() const {
    int breaks = 0;
    for (std::size_t pos = text_.find(kLineBreak); pos != std::u32string::npos; pos = text_.find(kLineBreak, pos + 2))
        ++breaks;
    // Text after the last break counts as a line: "a\r\nb" has 1 + 1 = 2 lines, "a\r\n" has 1 and
    // an empty text 0.
    return breaks + (text_.empty() || EndsWithLineBreak() ? 0 : 1);
}

// Searches from the beginning on each call, so the cost grows with i.
std::size_t TRichEdit::LineStart(int i) const {
    std::size_t start = 0;
    for (; i > 0; --i) {
        const std::size_t end = text_.find(kLineBreak, start);
        if (end == std::u32string::npos) return std::u32string::npos;
        start = end + 2;
    }
    return start < text_.size() ? start : std::u32string::npos;
}

std::u32string TRichEdit::Line(int i) const {
    const std::size_t start = i < 0 ? std::u32string::npos : LineStart(i);
    if (start == std::u32string::npos) return {};
    // On a last line without a break, find gives npos; the count is then still larger than the
    // rest, and substr cuts it to the end.
    return text_.substr(start, text_.find(kLineBreak, start) - start);
}

void TRichEdit::AddLine(std::u32string_view s) {
    ++revision_;
    if (!HasLineBreak(s)) {
        AddLineTo(text_, capacity_, s);
    } else {
        AddLineTo(text_, capacity_, std::u32string_view(NormalizeLineBreaks(s)));
    }
}

void TRichEdit::AddLine(std::string_view ascii) {
    if (!HasLineBreak(ascii)) {
        ++revision_;
        AddLineTo(text_, capacity_, ascii);
    } else {
        // The wide overload counts the revision itself, so this branch does not.
        std::u32string wide;
        AppendWidened(wide, ascii);
        AddLine(std::u32string_view(wide));
    }
}

void TRichEdit::AddLines(std::u32string lines) {
    // Any of them that would not fit is for AddLine to refuse, after the ones before it.
    if (text_.size() + lines.size() > static_cast<std::size_t>(capacity_)) {
        // Relies on the last line ending in CR LF: with no break found, the next start would wrap
        // around from npos.
        for (std::size_t start = 0; start < lines.size();) {
            const std::size_t end = lines.find(kLineBreak, start);
            AddLine(std::u32string_view(lines).substr(start, end - start));
            start = end + kLineBreak.size();
        }
        return;
    }
    if (lines.empty()) return;
    ++revision_;
    if (text_.empty()) {
        text_ = std::move(lines);
    } else if (EndsWithLineBreak()) {
        text_ += lines;
    } else {
        // Each AddLine after a text without a final break puts the break first.
        text_ += kLineBreak;
        // One break went in front, so the final one is left out: "a" plus "b\r\nc\r\n" gives
        // "a\r\nb\r\nc". The text grows by exactly lines.size(), the amount checked above.
        text_.append(lines, 0, lines.size() - kLineBreak.size());
    }
}

void TRichEdit::DeleteLine(int i) {
    const std::size_t start = i < 0 ? std::u32string::npos : LineStart(i);
    if (start == std::u32string::npos) return;
    const std::size_t end = text_.find(kLineBreak, start);
    text_.erase(start, end == std::u32string::npos ? std::u32string::npos : end + 2 - start);
    ++revision_;
    SetSelStart(selStart_);
}

// Finds the end of the last line to go, then erases once, so the remaining text moves a single
// time. A count beyond the last line empties the text; zero or less changes nothing, not even the
// revision.
void TRichEdit::DeleteFirstLines(int count) {
    std::size_t end = 0;
    for (int k = 0; k < count && end < text_.size(); ++k) {
        const std::size_t lineBreak = text_.find(kLineBreak, end);
        end = lineBreak == std::u32string::npos ? text_.size() : lineBreak + 2;
    }
    if (end == 0) return;
    text_.erase(0, end);
    ++revision_;
    SetSelStart(selStart_);
}

void TRichEdit::DeleteBefore(std::size_t position) {
    if (position == 0) return;
    text_.erase(0, position);
    ++revision_;
    SetSelStart(selStart_);
}

void TRichEdit::Clear() {
    text_.clear();
    ++revision_;
    selStart_ = selLength_ = 0;
}

void TRichEdit::RefuseTooLong(const std::string& fileName, std::size_t length) {
    // Positions are 32-bit: a longer text could not be read past that point.
    if (length > static_cast<std::size_t>(kLoadedCapacity))
        throw Exception("Text \"" + ExpandFileName(fileName) + "\" is too large: a pane holds at most " +
                        std::to_string(kLoadedCapacity) + " characters");
}

void TRichEdit::LoadFromFile(const std::string& fileName) {
    // Reading, decoding and the length check work on a local string, so an error from any of them
    // leaves the pane untouched.
    std::u32string text = DecodeText(ReadWholeFile(fileName));
    RefuseTooLong(fileName, text.size());
    LoadText(std::move(text));
}

void TRichEdit::LoadText(std::u32string text) {
    text_ = std::move(text);
    ++revision_;
    selStart_ = selLength_ = 0;
    // Nothing lowers this again: Clear empties the text but keeps the raised capacity.
    capacity_ = kLoadedCapacity;
}

void TRichEdit::Reserve(std::size_t n) {
    if (n > text_.capacity()) ReserveLarge(text_, n, n);
}

std::string TRichEdit::FileBytes() const { return EncodeWindows1250(text_); }

void TRichEdit::SaveToFile(const std::string& fileName) const {
    // Encoded a page at a time into the same buffer: the bytes of the whole
    // text would be as many fresh pages to fault in, which cost more than the
    // writes.
    std::array<char, 4096> piece;  // filled before it is read
    std::size_t done = 0;
    // Each call hands out the next piece: 10000 characters go as 4096, 4096 and 1808, then an
    // empty view. A view is good only until the next call, which overwrites the buffer.
    ReplaceFile(fileName, [&]() -> std::string_view {
        const std::u32string_view rest = std::u32string_view(text_).substr(done, piece.size());
        EncodeWindows1250(rest, piece.data());
        done += rest.size();
        return {piece.data(), rest.size()};
    });
}

}  // namespace tavrik
