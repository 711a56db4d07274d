// Writes the table text/transliteration.cpp folds by, from utf8proc's own
// decomposition, so that the converter and the page fold alike without
// either loading utf8proc; text_transliteration_test holds the table to it.
#include <utf8proc.h>

#include <array>
#include <cstdio>

namespace {

constexpr auto kFolding = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK);

// How many characters c decomposes to with its marks stripped, the first in `first`.
utf8proc_ssize_t Decompose(long c, utf8proc_int32_t& first) {
    std::array<utf8proc_int32_t, 8> parts{};
    const utf8proc_ssize_t n =
        utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts.data(), parts.size(), kFolding, nullptr);
    first = parts[0];
    return n;
}

// The characters that fold to one other character, with it: those where both
// lie in the Basic Multilingual Plane, or the others.
void PrintFolded(std::FILE* out, const char* declaration, bool inPlane) {
    std::fprintf(out, "\nconstexpr %s[] = {\n", declaration);
    for (long c = 0x80; c <= 0x10FFFF; ++c) {
        utf8proc_int32_t folded = 0;
        if (Decompose(c, folded) == 1 && folded != c && (c <= 0xFFFF && folded <= 0xFFFF) == inPlane)
            std::fprintf(out, "    {0x%lX, 0x%X},\n", c, static_cast<unsigned>(folded));
    }
    std::fprintf(out, "};\n");
}

void PrintTable(std::FILE* out) {
    std::fprintf(out, "// Made by tavrik-make-fold-table from utf8proc %s; remake it with\n", utf8proc_version());
    std::fprintf(out, "// `cmake --build --preset default --target fold_table`, do not edit.\n\n");
    std::fprintf(out, "constexpr CodeRange kDropped[] = {\n");
    long first = -1;
    long last = -2;
    const auto flush = [&] {
        if (first >= 0) std::fprintf(out, "    {0x%lX, 0x%lX},\n", first, last);
    };
    for (long c = 0x80; c <= 0x10FFFF; ++c) {
        utf8proc_int32_t first_part = 0;
        if (Decompose(c, first_part) != 0) continue;
        if (c != last + 1) {
            flush();
            first = c;
        }
        last = c;
    }
    flush();
    std::fprintf(out, "};\n");
    // Most fold within the Basic Multilingual Plane, in half the bytes.
    PrintFolded(out, "CodePair<char16_t> kFoldedInPlane", true);
    PrintFolded(out, "CodePair<char32_t> kFoldedBeyond", false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavrik-make-fold-table OUTPUT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    PrintTable(out);
    return std::fclose(out) == 0 ? 0 : 1;
}
