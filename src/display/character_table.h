#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace tavrik {

// The display's character set: the code each character shows as, the same on
// the device whoever writes or reads the codes. 255 is a blank.
inline constexpr int kBlankCode = 255;  // a blank, the apostrophe, and every position past the text

namespace character_table {

struct Sign {
    char character;
    int code;
};

// The signs of the display's character set; letters and digits follow below.
inline constexpr std::array<Sign, 25> kSigns = {{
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

inline constexpr std::array<int, 128> kTable = MakeTable();

constexpr std::array<char32_t, 256> MakeInverse() {
    std::array<char32_t, 256> inverse{};
    for (char32_t c = 0; c < kTable.size(); ++c)
        if (kTable[c] >= 0 && kTable[c] != kBlankCode) inverse[static_cast<std::size_t>(kTable[c])] = c;
    inverse[kBlankCode] = U' ';
    return inverse;
}

inline constexpr std::array<char32_t, 256> kInverse = MakeInverse();

}  // namespace character_table

// The display code of a one-character text, or nothing when no row of the
// table holds it (the space is in no row; the text's run rule handles it).
constexpr std::optional<int> DisplayCodeOf(char32_t c) {
    using character_table::kTable;
    if (c >= kTable.size() || kTable[c] < 0) return std::nullopt;
    return kTable[c];
}

// The character a code stands for on the display, from the same table; 255 is a
// blank (the apostrophe's code too). Nothing for a code that no character yields.
constexpr std::optional<char32_t> CharacterOfCode(int code) {
    using character_table::kInverse;
    if (code < 0 || code >= static_cast<int>(kInverse.size()) || kInverse[static_cast<std::size_t>(code)] == 0)
        return std::nullopt;
    return kInverse[static_cast<std::size_t>(code)];
}

}  // namespace tavrik
