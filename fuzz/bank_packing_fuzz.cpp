// libFuzzer target: ADD's packing steps (BeginAdd, PackBanks) on whatever text
// the source pane holds, each input byte typed as one character.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "bitmap/bank_packing.h"
#include "support.h"
#include "toolkit/errors.h"
#include "toolkit/richedit.h"

namespace {

constexpr int kLines = 48;
constexpr int kColumns = 84;
constexpr std::u32string_view kBreak = U"\r\n";

// The characters typed here are U+0000 to U+00FF.
std::string Utf8(char32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

struct Lines {
    std::vector<std::size_t> starts;  // where each line begins in the text
    std::vector<std::u32string_view> text;
    bool endsWithBreak = false;
};

Lines SplitLines(std::u32string_view text) {
    Lines lines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = std::min(text.find(kBreak, pos), text.size());
        lines.starts.push_back(pos);
        lines.text.push_back(text.substr(pos, end - pos));
        pos = end + kBreak.size();
    }
    lines.endsWithBreak = text.ends_with(kBreak);
    return lines;
}

// What packing must do, worked out per line: bit k of the byte for column c of
// bank b is the digit at place 2c of line 8b + k, set unless that digit is "1".
struct Outcome {
    std::array<std::uint8_t, 601> image{};  // 1-based, as ImageBuf
    int linesRead = 0;                      // lines whose 84 bits were all read
    std::optional<std::string> failedRead;  // the text of the read that failed
    int failedPlace = 0;                    // where in its line
};

Outcome Pack(const Lines& lines) {
    Outcome out;
    for (std::size_t n = 0; n < kLines; ++n) {
        if (n >= lines.text.size()) {
            out.failedRead = "";  // the pane has run out: the read lies past its end
            out.failedPlace = 0;
            return out;
        }
        const std::u32string_view line = lines.text[n];
        const bool breakFollows = n + 1 < lines.text.size() || lines.endsWithBreak;
        for (std::size_t c = 0; c < kColumns; ++c) {
            const std::size_t place = 2 * c;
            out.failedPlace = static_cast<int>(place);
            if (place >= line.size()) {
                // The first read at or past the line's end lands on its CR or LF,
                // or past the end of the text.
                out.failedRead = !breakFollows ? "" : place == line.size() ? "\r" : "\n";
                return out;
            }
            const char32_t ch = line[place];
            if (ch < U'0' || ch > U'9') {
                out.failedRead = Utf8(ch);
                return out;
            }
            if (ch != U'1') out.image[kColumns * (n / 8) + c + 1] |= static_cast<std::uint8_t>(1u << (n % 8));
        }
        out.linesRead = static_cast<int>(n) + 1;
    }
    return out;
}

// BeginAdd and PackBanks; the message of the error they raised, if any.
std::optional<std::string> RunAdd(tavrik::Unit7& u, tavrik::TRichEdit& pane) {
    try {
        tavrik::BeginAdd(u);
        tavrik::PackBanks(u, pane);
        return std::nullopt;
    } catch (const tavrik::EConvertError& error) {
        return error.Message();
    } catch (const tavrik::Exception& error) {
        FUZZ_FAIL(std::string("packing raised ") + typeid(error).name() + ": " + error.Message());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u32string typed(data, data + size);
    tavrik::TRichEdit pane;
    pane.SetText(typed);
    const std::u32string text = fuzz::WithCrLf(std::u32string_view(typed));
    FUZZ_CHECK(pane.Text() == text);

    const Lines lines = SplitLines(text);
    const Outcome expected = Pack(lines);

    tavrik::Unit7 u;
    const std::optional<std::string> failure = RunAdd(u, pane);

    FUZZ_CHECK(failure.has_value() == expected.failedRead.has_value());
    if (failure) FUZZ_CHECK(*failure == "'" + *expected.failedRead + "' is not a valid integer value");

    // Only completed banks reach ImageBuf, and nothing outside places 1 to 504.
    const int bytesCopied = kColumns * (expected.linesRead / 8);
    FUZZ_CHECK(u.RecordNo == bytesCopied);
    for (std::size_t i = 0; i < u.ImageBuf.size(); ++i)
        FUZZ_CHECK(u.ImageBuf[i] == (i >= 1 && i <= static_cast<std::size_t>(bytesCopied) ? expected.image[i] : 0));

    // The lines read are gone, the line that failed and all after it stay.
    const auto read = static_cast<std::size_t>(expected.linesRead);
    const std::size_t rest = read < lines.starts.size() ? lines.starts[read] : text.size();
    FUZZ_CHECK(pane.Text() == std::u32string_view(text).substr(rest));
    // The selection is the last read's: a failed one selects its character, if
    // any; after the last line's deletion, only its start is kept.
    const int left = pane.Length();
    const int selStart = std::min(failure ? expected.failedPlace : 166, left);
    FUZZ_CHECK(pane.SelStart() == selStart);
    FUZZ_CHECK(pane.SelLength() == (failure ? std::min(1, left - selStart) : 0));

    if (failure) {
        // ADD again starts on the line that failed: the same error, nothing deleted.
        const std::u32string before = pane.Text();
        FUZZ_CHECK(RunAdd(u, pane) == failure);
        FUZZ_CHECK(pane.Text() == before);
    }
    return 0;
}
