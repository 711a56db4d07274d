/*
 * Checks the width and height that ClaimedSizeOf finds in the first bytes of a picture. Fixture
 * loads a real file, and Patched, substr and the byte and box builders turn it into heads that are
 * cut short, altered or made from nothing. ExpectSizes then runs a table of such heads, compares
 * the result as text and cross-checks the format name against PictureFormatOf. The offsets in the
 * rows follow each format's header layout, so a replaced fixture must keep that layout for the
 * patches to land on the right fields.
 */
#include "toolkit/picture_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/picture_format.h"

namespace tavrik {
namespace {

using namespace std::string_literals;

// Pictures of 7 x 5 pixels made by ImageMagick and libvips (fixtures/pictures/make.sh).
std::string Fixture(const std::string& name) {
    // The fixtures' folder comes from a macro that must expand to a string.
    std::ifstream in(std::string(TAVRIK_PICTURE_FIXTURES) + "/" + name, std::ios::binary);
    // A file that cannot be opened fails the test but does not stop it: the caller gets an empty
    // string, and a later Patched at an offset above 0 then throws std::out_of_range.
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text lets one comparison cover both a size and its absence. The rows expect "4294967295" as well
// as "-7", so Width has to be a signed type wider than 32 bits.
std::string Shown(const std::optional<ClaimedSize>& size) {
    return size ? std::to_string(size->Width) + " x " + std::to_string(size->Height) : "none";
}

struct Row {
    std::string name;
    std::string head;
    std::string size;  // as Shown gives it
};

// Each row read as `format`, and as the format its first bytes name, which
// must be the same where they name one.
void ExpectSizes(std::string_view format, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Shown(ClaimedSizeOf(row.head, format)), row.size);
        const std::string_view named = PictureFormatOf(row.head);
        // Some heads may name no format; for those only the size is checked.
        if (!named.empty()) {
            EXPECT_EQ(named, format);
        }
    }
}

// Gives the lowest `bytes` bytes of the value, highest first, and drops whatever lies above them:
// BigEndian(5, 2) is 00 05. More than 8 bytes would shift by 64 or more, which is undefined.
std::string BigEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// The same with the lowest byte first: LittleEndian(50, 3) is 32 00 00. A negative 32-bit number
// is passed as 2^32 minus its amount, so 0x100000000 - 5 gives FB FF FF FF, which is -5 in two's
// complement.
std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// `bytes` written over `text` at `at`.
std::string Patched(std::string text, std::size_t at, const std::string& bytes) {
    // The length stays the same as long as the bytes end within the text; past its end they would
    // lengthen it. The text is taken by value, so the fixture can be patched again for the next
    // row.
    return text.replace(at, bytes.size(), bytes);
}

// After 8 signature bytes, 4 of chunk length and 4 of chunk type, the width stands at 16 and the
// height at 20 to 23. So 24 bytes are just enough and 23 are not.
TEST(ClaimedSizeOf, ReadsAPngsHeader) {
    const std::string png = Fixture("png_rgb.png");
    ExpectSizes("PNG", {
                           {"made by ImageMagick", png, "7 x 5"},
                           {"interlaced", Fixture("png_interlaced.png"), "7 x 5"},
                           {"cut after the header's size", png.substr(0, 24), "7 x 5"},
                           {"cut inside the height", png.substr(0, 23), "none"},
                           // Unsigned 32-bit numbers, never negative.
                           {"claiming the most", Patched(png, 16, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s),
                            "4294967295 x 4294967295"},
                       });
}

TEST(ClaimedSizeOf, ReadsAJpegsFirstFrameHeaderPastTheSegmentsBeforeIt) {
    const std::string jpeg = Fixture("jpeg_baseline.jpg");
    // From the marker on, a frame header holds FF C0, two bytes of length, one of precision, the
    // height at sof + 5 and the width at sof + 7. It can therefore be read once sof + 9 bytes are
    // there.
    const std::size_t sof = jpeg.find("\xFF\xC0"s);
    ASSERT_NE(sof, std::string::npos);
    // A thumbnail of 3 x 2 in an APP1 segment, as a camera puts one in its EXIF.
    const std::string thumbnail = Patched(jpeg, sof + 5, BigEndian(2, 2) + BigEndian(3, 2));
    // A segment's length counts its own two bytes but not the marker, hence the + 2. The segment
    // goes in right after the two-byte start marker, so a plain search for FF C0 would meet the
    // thumbnail's 3 x 2 first; only stepping over segments by their length gives 7 x 5.
    const std::string withThumbnail =
        jpeg.substr(0, 2) + "\xFF\xE1"s + BigEndian(thumbnail.size() + 2, 2) + thumbnail + jpeg.substr(2);
    // Most rows insert something just before the frame. The Huffman table has length 4, its own
    // two bytes and two more, and its marker C4 lies within the range of the frame markers. The
    // segment of length FF F0 claims 65520 bytes, more than the head has, so the frame behind it
    // must not be found. The height is stored before the width, so zeroing two bytes at sof + 5
    // gives 7 x 0.
    std::vector<Row> rows = {
        {"baseline", jpeg, "7 x 5"},
        {"progressive", Fixture("jpeg_progressive.jpg"), "7 x 5"},
        {"a thumbnail in a segment before the frame", withThumbnail, "7 x 5"},
        {"a Huffman table before the frame", jpeg.substr(0, sof) + "\xFF\xC4\0\x04\0\0"s + jpeg.substr(sof), "7 x 5"},
        {"fill bytes before the frame's marker", jpeg.substr(0, sof) + "\xFF\xFF\xFF"s + jpeg.substr(sof), "7 x 5"},
        {"a restart marker, which has no length", jpeg.substr(0, sof) + "\xFF\xD3"s + jpeg.substr(sof), "7 x 5"},
        {"cut after the frame's width", jpeg.substr(0, sof + 9), "7 x 5"},
        {"cut inside the frame's width", jpeg.substr(0, sof + 8), "none"},
        {"cut before the frame", jpeg.substr(0, sof), "none"},
        {"a segment that runs past the first bytes", jpeg.substr(0, 2) + "\xFF\xE0\xFF\xF0"s + jpeg.substr(2), "none"},
        {"bytes between segments", jpeg.substr(0, sof) + "junk"s + jpeg.substr(sof), "none"},
        {"claiming the most", Patched(jpeg, sof + 5, "\xFF\xFF\xFF\xFF"s), "65535 x 65535"},
        {"claiming no rows, to be told by a later marker", Patched(jpeg, sof + 5, "\0\0"s), "7 x 0"},
    };
    // Every start-of-frame marker, and the three of its range that are none.
    for (int marker = 0xC0; marker <= 0xCF; ++marker) {
        // C4 defines Huffman tables, C8 is reserved and CC sets arithmetic coding conditions, so
        // the same bytes behind these markers are no frame header.
        const bool frame = marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        const std::string other = Patched(jpeg, sof + 1, std::string(1, static_cast<char>(marker)));
        rows.push_back({"marker " + std::to_string(marker), other, frame ? "7 x 5" : "none"});
    }
    ExpectSizes("JPEG", rows);
}

TEST(ClaimedSizeOf, GrowsAGifsScreenToEachFrameItsFirstBytesHold) {
    const std::string gif = Fixture("gif_still.gif");
    const std::string past = Fixture("gif_frame_past_screen.gif");
    // A comma, 0x2C, introduces an image descriptor. The search looks at plain bytes, so it finds
    // the descriptors only while no 0x2C stands earlier in the screen, the palette or the image
    // data.
    const std::size_t first = past.find(','), second = past.find(',', first + 1);
    // This covers the first search too: had it failed, first + 1 would wrap to 0 and the second
    // search would fail as well.
    ASSERT_NE(second, std::string::npos);
    // The screen's size stands at 6 to 9 and its descriptor ends at 13, so 12 bytes give nothing.
    // A frame's descriptor takes 10 bytes from its comma: position, size and flags. The far corner
    // adds both, 65535 + 65535 = 131070. The screen alone is no answer while a first frame may
    // still follow, but it is once the trailer shows that there is none.
    ExpectSizes("GIF", {
                           {"still", gif, "7 x 5"},
                           {"a frame past the screen", past, "8 x 6"},
                           {"cut before the frame past the screen", past.substr(0, second), "7 x 5"},
                           {"cut inside the second frame's descriptor", past.substr(0, second + 9), "7 x 5"},
                           {"cut after the first frame's descriptor", past.substr(0, first + 10), "7 x 5"},
                           {"cut inside the first frame's descriptor", past.substr(0, first + 9), "none"},
                           {"cut before the first frame", past.substr(0, first), "none"},
                           {"cut inside the screen", gif.substr(0, 12), "none"},
                           {"a screen of 1 x 1 and a frame of 7 x 5", Patched(gif, 6, "\1\0\1\0"s), "7 x 5"},
                           {"a frame at the far corner", Patched(gif, gif.find(',') + 1, std::string(8, '\xFF')),
                            "131070 x 131070"},
                           {"no frame, only the trailer", gif.substr(0, gif.find("\x21\xF9"s)) + ";", "7 x 5"},
                       });
}

TEST(ClaimedSizeOf, ReadsEachKindOfWebpAndGrowsAnAnimationsCanvasToItsFrames) {
    const std::string lossy = Fixture("webp_lossy.webp");
    const std::string animated = Fixture("webp_animated.webp");
    // The inner search finds the first animation frame, and the outer one starts a byte behind it.
    // With one frame or none the result is npos, which the check below catches.
    const std::size_t second = animated.find("ANMF", animated.find("ANMF") + 1);
    ASSERT_NE(second, std::string::npos);
    // A frame chunk has 4 bytes of type and 4 of size, then X in 3 bytes. The stored 50 means 100,
    // and with this frame's width of 3 the canvas grows to 103.
    const std::string farFrame = Patched(animated, second + 8, LittleEndian(50, 3));
    // A lossy frame's width is at 26 and its height at 28, so 30 bytes suffice; the top two bits
    // of byte 27 are scaling and must be masked off. The canvas at 24 is stored less one, so six
    // zero bytes mean 1 x 1. A frame's position and size end 20 bytes into its chunk, and they
    // count even where the chunk's size, patched to 0x7FFFFFFF, runs far past the head.
    ExpectSizes("WebP", {
                            {"lossy", lossy, "7 x 5"},
                            {"lossless", Fixture("webp_lossless.webp"), "7 x 5"},
                            {"with alpha", Fixture("webp_alpha.webp"), "7 x 5"},
                            {"animated", animated, "7 x 5"},
                            {"lossy, with the scaling bits set", Patched(lossy, 27, "\xC0"s), "7 x 5"},
                            {"cut after the lossy frame's size", lossy.substr(0, 30), "7 x 5"},
                            {"cut inside it", lossy.substr(0, 29), "none"},
                            {"a canvas of 1 x 1", Patched(animated, 24, "\0\0\0\0\0\0"s), "7 x 5"},
                            // X and Y are stored halved.
                            {"a frame at (100, 0)", farFrame, "103 x 5"},
                            {"a frame at (100, 0) past the first bytes",
                             Patched(farFrame, second + 4, "\xFF\xFF\xFF\x7F"s).substr(0, second + 20), "103 x 5"},
                            {"cut inside the header of a frame at (100, 0)", farFrame.substr(0, second + 19), "7 x 5"},
                            {"a chunk of another kind first", Patched(lossy, 12, "VP8Y"), "none"},
                        });
}

// An ISO base media box: its size, its type, its body.
std::string Box(const std::string& type, const std::string& body) {
    // The size counts the 8 bytes of size and type themselves, so an empty body gives 8. The type
    // must have exactly four characters.
    return BigEndian(body.size() + 8, 4) + type + body;
}

// A track header of the given version, of `width` x `height` in 16.16 fixed
// point, and `more` after what its version holds.
std::string TrackHeader(int version, std::uint32_t width, std::uint32_t height, const std::string& more = "") {
    // Version 1 stores its two times and its duration in 64 bits instead of 32, which makes 32
    // bytes instead of 20 with the track number and a reserved field.
    const std::size_t times = version == 1 ? 32 : 20;
    // One byte of version and 3 of flags come first; 8 reserved bytes, 8 of layer and volume
    // fields and a 36-byte matrix follow the times. In 16.16 a width of 64 is 00 40 00 00. Sizes
    // above 65535 would lose their upper bits in the four bytes kept.
    return Box("tkhd", std::string(1, static_cast<char>(version)) + std::string(3 + times + 8 + 8 + 36, '\0') +
                           BigEndian(std::uint64_t(width) << 16, 4) + BigEndian(std::uint64_t(height) << 16, 4) + more);
}

// A meta box whose one item has an extent of `width` x `height`.
std::string Extent(std::uint32_t width, std::uint32_t height) {
    const std::string ispe = Box("ispe", std::string(4, '\0') + BigEndian(width, 4) + BigEndian(height, 4));
    // The meta box carries 4 bytes of version and flags before its children, while iprp and ipco
    // hold theirs directly.
    return Box("meta", std::string(4, '\0') + Box("iprp", Box("ipco", ispe)));
}

// An AV1 sample entry of `width` x `height`.
std::string SampleEntry(std::uint32_t width, std::uint32_t height) {
    // The 24 bytes before the size and the 50 after it make up the 78 bytes that any visual sample
    // entry has. The size takes 16 bits each way here, not 32.
    return Box("av01", std::string(24, '\0') + BigEndian(width, 2) + BigEndian(height, 2) + std::string(50, '\0'));
}

// The two sizes lie at different depths: the track header directly in the trak box, the sample
// entry four boxes further down. Callers give them different sizes to show which one wins. The
// entry count of 1 in stsd must match the single entry passed in.
std::string Sequence(const std::string& trackHeader, const std::string& sampleEntry) {
    const std::string stsd = Box("stsd", std::string(4, '\0') + BigEndian(1, 4) + sampleEntry);
    return Box("ftyp", "avis"s + std::string(4, '\0') + "avis") +
           Box("moov", Box("trak", trackHeader + Box("mdia", Box("minf", Box("stbl", stsd))))) +
           Box("mdat", std::string(16, '\x55'));
}

TEST(ClaimedSizeOf, TakesTheLargestSizeAnAvifsBoxesHold) {
    const std::string avif = Fixture("avif_still.avif");
    // This is the position of the type, not of the box. Version and flags follow at + 4, the width
    // at + 8 and the height at + 12, so a cut at + 15 loses the height's last byte.
    const std::size_t ispe = avif.find("ispe");
    ASSERT_NE(ispe, std::string::npos);
    // A box starts with its size, 4 bytes before its type. Splitting there lets the rows put other
    // boxes between the file type box and the meta box.
    const std::size_t meta = avif.find("meta") - 4;
    const std::string ftyp = avif.substr(0, meta);
    const std::string rest = avif.substr(meta);
    // A box's size in 64 bits: 1 in its 32-bit size, then the size.
    const std::string large = BigEndian(1, 4) + "free" + BigEndian(16 + 5, 8) + std::string(5, '\0');
    // A box within a box a hundred times.
    std::string deep = Extent(900, 900);
    // The 900 x 900 extent sits at the bottom, so a walk that followed the nesting without a bound
    // would report it. The row expects "none".
    for (int i = 0; i < 100; ++i) deep = Box("moov", deep);
    // A box of size 3 is smaller than its own header, yet the picture behind it must still be
    // found. Of track header and sample entry the larger wins, whichever it is. A version 0 track
    // header box is 92 bytes long, so cutting it to 90 takes the last two bytes of its height.
    ExpectSizes("AVIF",
                {
                    {"still, made by ImageMagick", avif, "7 x 5"},
                    {"cut inside its extent", avif.substr(0, ispe + 15), "none"},
                    {"claiming the most", Patched(avif, ispe + 8, std::string(8, '\xFF')), "4294967295 x 4294967295"},
                    // The larger of two extents, whichever comes first.
                    {"and a larger picture after it", avif + Extent(70, 50), "70 x 50"},
                    {"and a smaller picture before it", ftyp + Extent(3, 2) + rest, "7 x 5"},
                    {"claiming the most, and a smaller picture after it",
                     Patched(avif, ispe + 8, std::string(8, '\xFF')) + Extent(70, 50), "4294967295 x 4294967295"},
                    {"a box of a 64-bit size before its meta", ftyp + large + rest, "7 x 5"},
                    {"a box of size 0, which runs to the end", ftyp + BigEndian(0, 4) + rest.substr(4), "7 x 5"},
                    {"a box of size 3", ftyp + BigEndian(3, 4) + "free" + rest, "7 x 5"},
                    {"a box within boxes past any a size is found in", ftyp + deep, "none"},
                    {"a sequence", Sequence(TrackHeader(0, 64, 48), SampleEntry(64, 48)), "64 x 48"},
                    {"a sequence with a version 1 track header", Sequence(TrackHeader(1, 64, 48), SampleEntry(32, 24)),
                     "64 x 48"},
                    {"a track header longer than its version's",
                     Sequence(TrackHeader(0, 64, 48, std::string(8, '\0')), SampleEntry(32, 24)), "64 x 48"},
                    {"a sequence whose frames are larger than its track",
                     Sequence(TrackHeader(0, 32, 24), SampleEntry(64, 48)), "64 x 48"},
                    {"a track header cut short",
                     Box("ftyp", "avis"s + std::string(4, '\0')) + TrackHeader(0, 64, 48).substr(0, 90), "none"},
                });
}

TEST(ClaimedSizeOf, ReadsABmpsHeader) {
    const std::string bmp = Fixture("bmp_info_header.bmp");
    // Width and height stand at 18 and 22, so at 30 bytes both are present and the answer is still
    // "none": the header has to be there beyond its size fields. A negative height only means that
    // rows run from the top, so -5 gives 5, while a negative width is passed on with its sign.
    ExpectSizes("BMP", {
                           {"an info header", bmp, "7 x 5"},
                           {"a core header", Fixture("bmp_core_header.bmp"), "7 x 5"},
                           {"top-down", Patched(bmp, 22, LittleEndian(0x100000000 - 5, 4)), "7 x 5"},
                           {"cut inside the header", bmp.substr(0, 30), "none"},
                           {"claiming the most", Patched(bmp, 18, "\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F"s),
                            "2147483647 x 2147483647"},
                           // The page refuses a width below 1.
                           {"a negative width", Patched(bmp, 18, LittleEndian(0x100000000 - 7, 4)), "-7 x 5"},
                       });
}

TEST(ClaimedSizeOf, ReadsNoOtherFormat) {
    const std::string png = Fixture("png_rgb.png");
    // The given name decides, not the bytes: a real PNG under any of these names has no size, and
    // "png" shows that case matters. ExpectSizes is not used because its check of the named format
    // could fail on such a mismatch.
    for (const char* format : {"TIFF", "HEIF", "SVG", "", "png"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(Shown(ClaimedSizeOf(png, format)), "none");
    }
}

}  // namespace
}  // namespace tavrik
