/*
 * Decides whether a bitmap file's bytes can stand as the display's bit text unchanged, and words
 * the message when they cannot. FitOfBitmap reads and decodes the file, then FitOf compares the
 * decoded header with the layout the listing takes for granted. RefuseMisread turns a misfit into
 * an exception, or hands back whether the picture shows inverted. When decoding raises
 * EInvalidGraphic, ReadingAPicture has the file's first bytes and name checked for another picture
 * format. The advice given along these paths ends in the command PrepareCommand builds.
 */
#include "preview/bitmap_fit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <span>

#include "bitmap/bit_text.h"
#include "display/geometry.h"
#include "preview/display_picture.h"
#include "toolkit/bmp.h"
#include "toolkit/errors.h"
#include "toolkit/picture_format.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// The formats prepare reads that a bitmap is most often mistaken for: as
// PictureFormatOf names them, as a message does, and their files' extensions.
struct PictureFormat {
    std::string_view Format;
    std::string_view Kind;
    // Lower case with the dot, as PictureKind compares them. A format with one extension leaves
    // the second entry empty.
    std::array<std::string_view, 2> Extensions;
};

constexpr PictureFormat kPictureFormats[] = {
    {"PNG", "a PNG picture", {".png"}},
    {"JPEG", "a JPEG picture", {".jpg", ".jpeg"}},
    {"GIF", "a GIF picture", {".gif"}},
    {"WebP", "a WebP picture", {".webp"}},
    {"TIFF", "a TIFF picture", {".tif", ".tiff"}},
    {"HEIF", "a HEIF picture", {".heic", ".heif"}},
    {"AVIF", "an AVIF picture", {".avif"}},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char comes first because tolower is undefined for negative values,
    // which bytes above 127 give where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The first bytes of a regular file, or none. O_NONBLOCK keeps a FIFO from
// waiting for a writer before it is found to be none.
std::string FirstBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes(kPictureHeadBytes, '\0');
    struct stat info {};
    ssize_t got = -1;
    // Checked on the open descriptor, so the file examined is the one read. For a folder or a
    // device got stays -1, and the result is empty.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

std::string WhyListingMisreads(const Bitmap& bitmap, std::size_t fileSize) {
    std::string why;
    // Joins problems with "; ": a 100 x 48 bitmap of 8 bits gives "100 x 48 pixels, the display
    // has 84 x 48; 8 bits per pixel, the display takes one".
    const auto add = [&why](const std::string& problem) { why += (why.empty() ? "" : "; ") + problem; };
    if (bitmap.Width != kDisplayColumns || bitmap.Height != kDisplayRows)
        add(std::to_string(bitmap.Width) + " x " + std::to_string(bitmap.Height) + " pixels, the display has " +
            std::to_string(kDisplayColumns) + " x " + std::to_string(kDisplayRows));
    if (bitmap.BitCount != 1) add(std::to_string(bitmap.BitCount) + " bits per pixel, the display takes one");
    if (bitmap.Compressed) add("its pixels are compressed");
    if (bitmap.TopDown) add("its rows are stored top row first");
    // The offset is compared only once size, depth and row order agree. The listing takes the last
    // kBitTextRowsSize bytes of what it reads, at most kBitTextReadSize, so extra bytes after the
    // rows can also make a misfit.
    if (why.empty()) {
        const auto read = std::min<std::size_t>(fileSize, kBitTextReadSize);
        if (bitmap.PixelOffset + kBitTextRowsSize != read)
            add("its pixel rows begin at byte " + std::to_string(bitmap.PixelOffset) +
                ", the listing takes them from byte " + std::to_string(read - kBitTextRowsSize));
    }
    return why;
}

}  // namespace

BitmapFit FitOfBitmap(const std::string& path) {
    std::string bytes;
    Bitmap bitmap;
    ReadingAPicture(path, [&] {
        bytes = ReadWholeFile(path, kMaxBmpFileBytes);
        bitmap = DecodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    });
    return FitOf(bitmap, bytes.size());
}

BitmapFit FitOf(const Bitmap& bitmap, std::size_t fileSize) {
    if (bitmap.Empty()) return {};  // an empty file: the bit text step says it is too short
    BitmapFit fit{WhyListingMisreads(bitmap, fileSize)};
    // Only where the listing holds the file's bits is their palette the picture's.
    fit.ShownInverted = fit.Misreads.empty() && PaletteShowsInverted(bitmap);
    return fit;
}

// Quotes a name so that a POSIX shell reads it as one word. An apostrophe closes the quotes, is
// escaped and opens them again: it's.bmp becomes 'it'\''s.bmp'. An empty name becomes ''.
std::string ShellWord(std::string_view name) {
    const bool plain = !name.empty() && name.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789._/+-=:,@%") == std::string_view::npos;
    if (plain && name.front() != '-') return std::string(name);
    // A leading dash would be read as an option, so -x.bmp becomes ./'-x.bmp', which names the
    // same file.
    std::string word = name.starts_with('-') ? "./'" : "'";
    for (const char c : name) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string PrepareCommand(std::string_view file) {
    return "\"tavrik-cli prepare " + ShellWord(file) + " -o NEW.bmp\"";
}

std::string MisreadWords(std::string_view file, std::string_view misreads) {
    return "\"" + std::string(file) + "\": " + std::string(misreads) +
           ". Its listing would not show its picture: make an " + std::to_string(kDisplayColumns) + " x " +
           std::to_string(kDisplayRows) + " one-bit bitmap of it with " + PrepareCommand(file);
}

// Returns only for a bitmap the listing shows rightly; the result then tells whether it appears
// inverted.
bool RefuseMisread(const std::string& file, const BitmapFit& fit) {
    if (!fit.Misreads.empty())
        throw Exception("Cannot convert " + MisreadWords(file, fit.Misreads) +
                        ", or give --as-is to take its bytes as the window does");
    return fit.ShownInverted;
}

std::string ShownInvertedWords(std::string_view file) {
    return "the display shows it inverted: its palette makes its dark pixels clear bits, and a set bit is a dark "
           "dot; to have it shown as a viewer shows it, make it with " +
           PrepareCommand(file) +
           " (its dark parts become set bits), or draw it with its dark parts as palette entry 1";
}

// The contents outrank the name: a bitmap named x.png gives nothing, while a PNG named x.bmp gives
// "a PNG picture". The extension decides only when the bytes are not recognised, as with an
// unreadable file.
std::string PictureKind(std::string_view firstBytes, std::string_view name) {
    // Bytes of any other known format, a bitmap's among them, say it is none.
    if (const std::string_view format = PictureFormatOf(firstBytes); !format.empty()) {
        for (const PictureFormat& known : kPictureFormats)
            if (known.Format == format) return std::string(known.Kind);
        return {};
    }
    const std::string ext = Lower(ExtractFileExt(name));
    // Without this return, a name with no extension would match the empty second entry of PNG, the
    // first in the table.
    if (ext.empty()) return {};
    for (const PictureFormat& known : kPictureFormats)
        if (std::find(known.Extensions.begin(), known.Extensions.end(), ext) != known.Extensions.end())
            return std::string(known.Kind);
    return {};
}

std::string NotABitmap(const std::string& file) {
    const std::string kind = PictureKind(FirstBytes(file), file);
    if (kind.empty()) return {};
    return "it is " + kind + ", not a bitmap; make the bitmap with " + PrepareCommand(file) + ".";
}

void ReadingAPicture(const std::string& path, const std::function<void()>& read) {
    try {
        read();
    } catch (const EInvalidGraphic& error) {
        const std::string mend = NotABitmap(path);
        // The bare throw passes the original error on with its type kept; with advice to add, a
        // plain Exception carries both texts.
        if (mend.empty()) throw;
        throw Exception(error.Message() + ": " + mend);
    }
}

}  // namespace tavrik
