#include "text/display_codes.h"

#include <array>
#include <cstddef>

namespace tavrik {

namespace {

struct Sign {
    char character;
    int code;
};

// The signs of the display's character set; letters and digits follow below.
constexpr std::array<Sign, 25> kSigns = {{
    {'!', 65}, {'"', 64}, {'#', 76}, {'$', 80}, {'%', 78}, {'&', 79}, {'\'', 255}, {'(', 67}, {')', 68},
    {'*', 73}, {'+', 71}, {',', 63}, {'-', 72}, {'.', 62}, {'/', 74}, {':', 69},   {';', 70}, {'<', 83},
    {'=', 90}, {'>', 82}, {'?', 66}, {'[', 88}, {']', 89}, {'^', 81}, {'_', 84},
}};

// -1 where a printable ASCII character has no row; nothing above 0x7E has one.
constexpr std::array<int, 128> MakeTable() {
    std::array<int, 128> table{};
    for (int& code : table) code = -1;
    for (std::size_t i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<int>(i);
        table['a' + i] = static_cast<int>(26 + i);
    }
    for (std::size_t i = 0; i < 10; ++i) table['0' + i] = static_cast<int>(52 + i);
    for (const Sign& sign : kSigns) table[static_cast<unsigned char>(sign.character)] = sign.code;
    return table;
}

constexpr std::array<int, 128> kTable = MakeTable();

constexpr std::array<char32_t, 256> MakeInverse() {
    std::array<char32_t, 256> inverse{};
    for (char32_t c = 0; c < kTable.size(); ++c)
        if (kTable[c] >= 0 && kTable[c] != kBlankCode) inverse[static_cast<std::size_t>(kTable[c])] = c;
    inverse[kBlankCode] = U' ';
    return inverse;
}

constexpr std::array<char32_t, 256> kInverse = MakeInverse();

}  // namespace

std::optional<int> DisplayCodeOf(char32_t c) {
    if (c >= kTable.size() || kTable[c] < 0) return std::nullopt;
    return kTable[c];
}

std::optional<char32_t> CharacterOfCode(int code) {
    if (code < 0 || code >= static_cast<int>(kInverse.size()) || kInverse[static_cast<std::size_t>(code)] == 0)
        return std::nullopt;
    return kInverse[static_cast<std::size_t>(code)];
}

int NextDisplayCode(Unit7& u, TRichEdit& source) {
    // The scan state is worked on in locals and stored once: through the two
    // references the compiler would store and reload it at every position.
    std::int32_t textPos = u.TextPos;
    std::int32_t spaceRun = u.SpaceRun;
    std::int32_t charCode = u.CharCode;
    for (;;) {
        source.SetSelStart(textPos);
        source.SetSelLength(1);
        const std::u32string_view t = source.SelText();
        // Compared by hand rather than with U" ": this runs for every position.
        const bool space = t.size() == 1 && t[0] == U' ';

        if (t.size() == 1)
            if (const std::optional<int> code = DisplayCodeOf(t[0])) charCode = *code;
        if (t.empty() || space) {
            spaceRun = spaceRun + 1;
            if (spaceRun == 1) charCode = kBlankCode;
            if (spaceRun >= 2 && spaceRun <= 29) {
                textPos = textPos + 1;
                continue;  // dropped: this blank yields no code
            }
            if (spaceRun > kSpaceCycle - 1) spaceRun = 0;
        }
        if (!space) spaceRun = 0;
        textPos = textPos + 1;
        u.TextPos = textPos;
        u.SpaceRun = spaceRun;
        u.CharCode = charCode;
        return charCode;
    }
}

}  // namespace tavrik
