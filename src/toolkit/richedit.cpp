#include "toolkit/richedit.h"

#include <algorithm>

#include "toolkit/charset.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

namespace tavrik {

namespace {
constexpr std::u32string_view kLineBreak = U"\r\n";
}

void TRichEdit::SetText(std::u32string_view text) {
    text_ = NormalizeLineBreaks(text);
    selStart_ = std::min(selStart_, Length());
    selLength_ = std::min(selLength_, Length() - selStart_);
}

void TRichEdit::SetSelStart(int n) {
    selStart_ = std::clamp(n, 0, Length());
    selLength_ = 0;
}

void TRichEdit::SetSelLength(int k) { selLength_ = std::clamp(k, 0, Length() - selStart_); }

std::u32string TRichEdit::SelText() const {
    return text_.substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_));
}

bool TRichEdit::EndsWithLineBreak() const { return std::u32string_view(text_).ends_with(kLineBreak); }

int TRichEdit::LineCount() const {
    int breaks = 0;
    for (std::size_t pos = text_.find(kLineBreak); pos != std::u32string::npos; pos = text_.find(kLineBreak, pos + 2))
        ++breaks;
    return breaks + (text_.empty() || EndsWithLineBreak() ? 0 : 1);
}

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
    return text_.substr(start, text_.find(kLineBreak, start) - start);
}

void TRichEdit::AddLine(std::u32string_view s) {
    const std::u32string line = NormalizeLineBreaks(s);
    if (text_.size() + line.size() + 2 > static_cast<std::size_t>(capacity_))
        throw EOutOfResources("RichEdit line insertion error");
    if (text_.empty() || EndsWithLineBreak()) {
        text_ += line;
        text_ += kLineBreak;
    } else {
        text_ += kLineBreak;
        text_ += line;
    }
}

void TRichEdit::AddLine(std::string_view ascii) {
    std::u32string line(ascii.size(), U'\0');
    std::transform(ascii.begin(), ascii.end(), line.begin(), [](char c) { return static_cast<unsigned char>(c); });
    AddLine(line);
}

void TRichEdit::DeleteLine(int i) {
    const std::size_t start = i < 0 ? std::u32string::npos : LineStart(i);
    if (start == std::u32string::npos) return;
    const std::size_t end = text_.find(kLineBreak, start);
    text_.erase(start, end == std::u32string::npos ? std::u32string::npos : end + 2 - start);
    SetSelStart(selStart_);
}

void TRichEdit::Clear() {
    text_.clear();
    selStart_ = selLength_ = 0;
}

void TRichEdit::LoadFromFile(const std::string& fileName) {
    std::u32string text = DecodeText(ReadWholeFile(fileName));
    text_ = std::move(text);
    selStart_ = selLength_ = 0;
    capacity_ = kLoadedCapacity;
}

void TRichEdit::SaveToFile(const std::string& fileName) const { ReplaceFile(fileName, EncodeWindows1250(text_)); }

}  // namespace tavrik
