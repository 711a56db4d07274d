#include "conversion/text_head.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

#include "toolkit/charset.h"
#include "toolkit/richedit.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// Hands the text over piece by piece, until `each` returns false.
using PieceSource = std::function<void(const std::function<bool(std::string_view)>& each)>;

TextEncoding EncodingOf(const PieceSource& pieces) {
    EncodingScan scan;
    pieces([&](std::string_view piece) {
        scan.Feed(piece);
        return !scan.Decided();
    });
    return scan.Encoding();
}

bool Kept(const std::function<bool(char32_t)>& shown, char32_t c) { return !shown || shown(c); }

// Follows the text past the head as PlaceOf would count it, up to the first
// position that is neither a blank nor a line break; `shown` as LoadTextHead's.
class PastHead {
public:
    PastHead(const std::function<bool(char32_t)>& shown, const std::size_t& keptInHead)
        : shown_(shown), keptInHead_(keptInHead) {}

    void Take(std::u32string_view text, std::size_t start) {
        for (std::size_t i = 0; i < text.size() && left_ < 0; ++i) {
            const char32_t c = text[i];
            if (c == U'\n') {
                ++breaks_;
                lineStart_ = start + i + 1;
            } else if (!Kept(shown_, c)) {
                continue;
            } else if (c != U' ' && c != U'\r') {
                left_ = static_cast<std::ptrdiff_t>(start + i);
                break;
            }
            ++kept_;
        }
    }
    bool Found() const { return left_ >= 0; }
    void Into(TextHead& head) const {
        if (left_ < 0) return;
        const std::u32string& text = head.Text;
        const std::size_t lastBreak = text.rfind(U'\n');
        const std::size_t lineStart = breaks_ > 0 ? lineStart_ : lastBreak == std::u32string::npos ? 0 : lastBreak + 1;
        head.LeftOut = static_cast<int>(keptInHead_ + kept_);
        head.LeftOutPlace.Line = 1 + static_cast<int>(std::count(text.begin(), text.end(), U'\n') + breaks_);
        head.LeftOutPlace.Column = 1 + static_cast<int>(static_cast<std::size_t>(left_) - lineStart);
    }

private:
    const std::function<bool(char32_t)>& shown_;
    const std::size_t& keptInHead_;
    std::ptrdiff_t left_ = -1;  // in the file's text
    std::size_t kept_ = 0;      // of the pane's positions past the head, before left_
    std::ptrdiff_t breaks_ = 0;
    std::size_t lineStart_ = 0;
};

}  // namespace

namespace {

// `size` is the file's, `fits` whether it was known to be at most half a pane.
TextHead HeadOf(const std::string& fileName, const PieceSource& source, std::uintmax_t size, bool fits,
                const std::function<bool(char32_t)>& shown) {
    TextPieces pieces(EncodingOf(source));
    TextHead head;
    std::size_t keptInHead = 0;
    PastHead past(shown, keptInHead);
    std::size_t length = 0;  // of the whole text
    std::u32string decoded;
    std::uintmax_t read = 0;
    const auto take = [&] {
        if (keptInHead < kTextHeadPositions) {
            head.Text += decoded;
            keptInHead +=
                shown ? static_cast<std::size_t>(std::count_if(decoded.begin(), decoded.end(), shown)) : decoded.size();
        } else {
            past.Take(decoded, length);
        }
        length += decoded.size();
        decoded.clear();
    };
    bool stopped = false;
    source([&](std::string_view piece) {
        pieces.Feed(piece, decoded);
        take();
        read += piece.size();
        stopped = fits && read < size && past.Found();
        return !stopped;
    });
    if (!stopped) {
        pieces.Finish(decoded);
        take();
        TRichEdit::RefuseTooLong(fileName, length);
    }
    head.Whole = !stopped && length == head.Text.size();
    past.Into(head);
    return head;
}

}  // namespace

TextHead LoadTextHead(const std::string& fileName, const std::function<bool(char32_t)>& shown) {
    // A text of up to a piece, the usual one, is read once, into a buffer of
    // its size, and both passes take those bytes.
    std::string bytes = ReadWholeFile(fileName, kTextPieceBytes);
    if (bytes.size() <= kTextPieceBytes) {
        const PieceSource whole = [&](const std::function<bool(std::string_view)>& each) { each(bytes); };
        return HeadOf(fileName, whole, bytes.size(), true, shown);
    }
    bytes = std::string();
    // No byte makes more than two positions: a file of up to half a pane's
    // positions needs no count of its text's length, and is read only as far
    // as the head and the letter past it. Not a file that reads more than it claims.
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(fileName, failed);
    const bool fits = !failed && size <= static_cast<std::uintmax_t>(TRichEdit::kLoadedCapacity) / 2;
    const PieceSource inPieces = [&](const std::function<bool(std::string_view)>& each) {
        ReadInPieces(fileName, kTextPieceBytes, each);
    };
    return HeadOf(fileName, inPieces, size, fits, shown);
}

}  // namespace tavrik
