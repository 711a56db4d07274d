// libFuzzer target: the 8192 NextDisplayCode calls of a text SAVE, on the text
// that the bytes load as (so that characters beyond Latin-1 occur too), and
// the warnings of that text against the same model.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/unit7.h"
#include "support.h"
#include "text/display_codes.h"
#include "text/text_listing.h"
#include "text/text_warnings.h"
#include "toolkit/charset.h"
#include "toolkit/richedit.h"

namespace {

constexpr int kCodes = tavrik::kTextImageBytes;
constexpr int kBlank = 255;

constexpr std::array<std::pair<char32_t, int>, 25> kSigns = {{
    {U'!', 65}, {U'"', 64}, {U'#', 76}, {U'$', 80}, {U'%', 78}, {U'&', 79}, {U'\'', 255}, {U'(', 67}, {U')', 68},
    {U'*', 73}, {U'+', 71}, {U',', 63}, {U'-', 72}, {U'.', 62}, {U'/', 74}, {U':', 69},   {U';', 70}, {U'<', 83},
    {U'=', 90}, {U'>', 82}, {U'?', 66}, {U'[', 88}, {U']', 89}, {U'^', 81}, {U'_', 84},
}};

// The display code table, written out from the character set.
std::optional<int> TableCode(char32_t c) {
    if (c >= U'A' && c <= U'Z') return static_cast<int>(c - U'A');
    if (c >= U'a' && c <= U'z') return 26 + static_cast<int>(c - U'a');
    if (c >= U'0' && c <= U'9') return 52 + static_cast<int>(c - U'0');
    for (const auto& [sign, code] : kSigns)
        if (sign == c) return code;
    return std::nullopt;
}

// No character yields 75, 77, 85 to 87 or 91 to 254; 0 is the code before the first.
bool PossibleCode(int code) {
    return (code >= 0 && code <= 74) || code == 76 || (code >= 78 && code <= 84) || (code >= 88 && code <= 90) ||
           code == 255;
}

struct Code {
    int code;
    std::int32_t nextPos;  // TextPos once the code is returned
};

// The stream as the description tells it, run by run rather than position by
// position: a table character yields its code, any other non-blank the code
// before it; blanks 1, 30 and 31 of every 31 in a run of spaces yield 255; past
// the end of the text the run goes on until a blank yields, then every position yields 255.
std::vector<Code> ExpectedStream(std::u32string_view text) {
    std::vector<Code> out;
    out.reserve(kCodes);
    int previous = 0;  // a fresh program's CharCode
    std::size_t pos = 0;
    const auto yield = [&](int code) { out.push_back({code, static_cast<std::int32_t>(pos + 1)}); };
    while (out.size() < kCodes) {
        if (pos < text.size() && text[pos] != U' ') {
            if (const std::optional<int> code = TableCode(text[pos])) previous = *code;
            yield(previous);
            ++pos;
            continue;
        }
        bool ended = false;  // past the end, once a blank has yielded
        for (int place = 1; out.size() < kCodes; ++pos, place = place % 31 + 1) {
            if (pos < text.size() && text[pos] != U' ') break;
            if (ended || place == 1 || place >= 30) {
                previous = kBlank;
                yield(kBlank);
                ended = pos >= text.size();
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrik::TRichEdit pane;
    pane.SetText(tavrik::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size)));
    const std::u32string text = pane.Text();
    const std::vector<Code> expected = ExpectedStream(text);

    tavrik::Unit7 u;  // as a text SAVE leaves the scan before its first code
    for (int i = 0; i < kCodes; ++i) {
        const std::int32_t before = u.TextPos;
        const int code = tavrik::NextDisplayCode(u, pane);
        FUZZ_CHECK(code >= 0 && code <= 255);
        FUZZ_CHECK(PossibleCode(code));
        FUZZ_CHECK(u.TextPos > before);
        FUZZ_CHECK(u.SpaceRun >= 0 && u.SpaceRun <= 30);
        FUZZ_CHECK(u.CharCode == code);
        FUZZ_CHECK(code == expected[static_cast<std::size_t>(i)].code);
        FUZZ_CHECK(u.TextPos == expected[static_cast<std::size_t>(i)].nextPos);
    }
    FUZZ_CHECK(pane.Text() == text);  // reading never changes the text

    // Each character in no row that yields a code, the line breaks once, and the
    // first character past the image other than blanks and line breaks.
    const tavrik::TextWarnings warnings = tavrik::WarnText(pane, 0);
    std::size_t unshown = 0;
    int breaks = 0;
    int finalBreak = -1;  // the break that ends the text is named apart
    for (const Code& c : expected) {
        const auto at = static_cast<std::size_t>(c.nextPos - 1);
        if (at >= text.size()) break;
        const char32_t ch = text[at];
        if (ch == U'\r' && at + 2 == text.size()) {
            finalBreak = static_cast<int>(at);
        } else if (ch == U'\r') {
            ++breaks;
        }
        if (ch == U'\r' || ch == U'\n' || ch == U' ' || TableCode(ch)) continue;
        FUZZ_CHECK(unshown < warnings.Unshown.size());
        const tavrik::UnshownCharacter& u8 = warnings.Unshown[unshown++];
        FUZZ_CHECK(static_cast<std::size_t>(u8.Position) == at && u8.Character == ch && u8.ShownAs == c.code);
    }
    FUZZ_CHECK(unshown == warnings.Unshown.size());
    FUZZ_CHECK(breaks == warnings.LineBreaks);
    FUZZ_CHECK(finalBreak == warnings.FinalBreak);
    std::size_t left = static_cast<std::size_t>(expected.back().nextPos);
    while (left < text.size() && (text[left] == U' ' || text[left] == U'\r' || text[left] == U'\n')) ++left;
    FUZZ_CHECK(warnings.FirstLeftOut == (left < text.size() ? static_cast<int>(left) : -1));
    return 0;
}
