#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "toolkit/bmp.h"

namespace tavrik {

// What `image` makes of a bitmap file.
struct BitmapFit {
    // What keeps its listing from showing its picture, in the user's words
    // ("84 x 42 pixels, the display has 84 x 48"); empty when the listing will
    // show it. The bit text takes the last 576 bytes of the file's first 1000 as
    // 48 rows of 84 one-bit pixels, bottom row first, whatever the header says,
    // so any other size, depth, compression, row order or place of the rows
    // garbles the picture.
    std::string Misreads;
    // The listing shows its bits, and the display shows them inverted (see
    // ShownInvertedWords).
    bool ShownInverted = false;
};

// Reads the file once. A file that is no bitmap raises the picture reader's
// error, named as by ReadingAPicture.
BitmapFit FitOfBitmap(const std::string& path);

// The same of a bitmap read already, from a file of `fileSize` bytes.
BitmapFit FitOf(const Bitmap& bitmap, std::size_t fileSize);

// A file name as one word of a shell command to copy: as it is when it holds
// nothing a shell would read otherwise, else in single quotes.
std::string ShellWord(std::string_view name);

// The command that makes the bitmap the display wants of `file`, as a message
// quotes it: "tavrik-cli prepare FILE -o NEW.bmp", FILE as a shell word.
std::string PrepareCommand(std::string_view file);

// Why a bitmap's listing would not show its picture, with the file named first
// and the mend last, as image refuses it and the window warns of it: "\"FILE\":
// MISREADS. Its listing would not show its picture: make an 84 x 48 one-bit
// bitmap of it with \"tavrik-cli prepare FILE -o NEW.bmp\"", without a period.
std::string MisreadWords(std::string_view file, std::string_view misreads);

// Raises image's refusal of a bitmap whose listing would not show its
// picture ("Cannot convert \"FILE\": ..., or give --as-is ..."); else true
// when the display shows it inverted.
bool RefuseMisread(const std::string& file, const BitmapFit& fit);

// What image warns of and preview adds to its verdict when a bitmap's palette
// makes its dark pixels clear bits: "the display shows it inverted: ...", with
// the command that mends it.
std::string ShownInvertedWords(std::string_view file);

// What a file holds when it is a picture of a format that prepare reads: "a
// JPEG picture", known by its first bytes (see PictureFormatOf), or when they
// name no format, by its name's extension in any case; empty for anything else,
// a bitmap among them.
std::string PictureKind(std::string_view firstBytes, std::string_view name);

// Why `image` cannot take the file when it is such a picture, and the mend: "it
// is a JPEG picture, not a bitmap; make the bitmap with ...". Empty when it is
// none; a file that cannot be read, or is no regular file, is known by its name.
std::string NotABitmap(const std::string& file);

// Runs `read` on a file that should be a bitmap. When the reader finds it no
// bitmap and it is a picture of another format, the error keeps the reader's
// words and adds NotABitmap.
void ReadingAPicture(const std::string& path, const std::function<void()>& read);

}  // namespace tavrik
