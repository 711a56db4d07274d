/*
 * Checks PictureFormatOf against a table of file beginnings, each paired with the format name it
 * must give, or an empty name where it must recognise none.
 */
#include "toolkit/picture_format.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

using namespace std::string_literals;

TEST(PictureFormat, NamesAFileByItsFirstBytes) {
    struct Row {
        std::string Head;
        std::string_view Format;
    };
    // The s suffix keeps the NULs, at which a plain literal would end. The ftyp literals are split
    // since \x would take the f as a hex digit. RIFF or an XML declaration alone must not be
    // enough: WAVE and note give an empty name.
    const Row rows[] = {
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "PNG"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "JPEG"},
        {"GIF89a\x54\0"s, "GIF"},
        {"GIF87a"s, "GIF"},
        {"RIFF\x24\0\0\0WEBPVP8 "s, "WebP"},
        {"RIFF\x24\0\0\0WAVEfmt "s, ""},  // a sound, not a picture
        {"II*\0\x08\0\0\0"s, "TIFF"},
        {"MM\0*\0\0\0\x08"s, "TIFF"},
        {"BM\x7E\x02\0\0"s, "BMP"},
        {"%PDF-1.4\n"s, "PDF"},
        {"\0\0\0\x18"
         "ftypheic\0\0\0\0"s,
         "HEIF"},
        {"\0\0\0\x1C"
         "ftypavif\0\0\0\0"s,
         "AVIF"},
        {"<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s, "SVG"},
        {"<?xml version=\"1.0\"?>\n<note/>"s, ""},
        {"\x89PN"s, ""},  // cut inside its signature
        {""s, ""},
        {"hello, world\r\n"s, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Head);
        EXPECT_EQ(PictureFormatOf(row.Head), row.Format);
    }
}

}  // namespace
}  // namespace tavrik
