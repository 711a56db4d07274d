/*
 * Names a picture's format by comparing its first bytes with a table of signatures, each at its
 * own offset, and searches for an SVG tag when no entry matches.
 */
#include "toolkit/picture_format.h"

namespace tavrik {

std::string_view PictureFormatOf(std::string_view head) {
    struct Signature {
        std::size_t At;
        std::string_view Bytes;
        std::string_view Format;
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the NUL bytes: without it "MM\0*" would end at its NUL and match any
    // text starting with MM.
    static constexpr Signature kSignatures[] = {
        {0, "\x89PNG\r\n\x1A\n"sv, "PNG"},
        {0, "\xFF\xD8\xFF"sv, "JPEG"},
        {0, "GIF87a"sv, "GIF"},
        {0, "GIF89a"sv, "GIF"},
        {8, "WEBP"sv, "WebP"},
        {0, "II*\0"sv, "TIFF"},
        {0, "MM\0*"sv, "TIFF"},
        {0, "BM"sv, "BMP"},
        {0, "%PDF-"sv, "PDF"},
        {4, "ftypavif"sv, "AVIF"},
        {4, "ftypavis"sv, "AVIF"},
        {4, "ftypheic"sv, "HEIF"},
        {4, "ftypheix"sv, "HEIF"},
        {4, "ftypmif1"sv, "HEIF"},
        {4, "ftypmsf1"sv, "HEIF"},
    };
    // The size is checked first because substr throws past the end: WEBP at 8 needs 8 + 4 = 12
    // bytes.
    for (const Signature& s : kSignatures)
        if (head.size() >= s.At + s.Bytes.size() && head.substr(s.At, s.Bytes.size()) == s.Bytes) {
            // RIFF files hold other things than WebP.
            if (s.Format == "WebP" && !head.starts_with("RIFF")) continue;
            return s.Format;
        }
    // An SVG drawing is XML text whose root element is <svg>.
    if (head.find("<svg") != std::string_view::npos) return "SVG";
    return {};
}

}  // namespace tavrik
