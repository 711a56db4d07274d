/*
 * Checks the refusals worked out from what a picture claims about itself, with no pixels at hand.
 * A PictureClaim goes to WhyTooLarge for its memory and to WhyTooSlow for its time, and
 * WhyTooLargeInAll weighs the sums over several pages. An empty answer lets the picture through;
 * otherwise the whole sentence is compared, so a changed limit, rounding or wording fails here.
 */
#include "picture/picture_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace tavrik {
namespace {

TEST(PictureLimits, RefusesWhatWouldPassALimitAndNamesBoth) {
    struct Row {
        const char* Name;
        PictureClaim Claim;
        std::string Why;
    };
    // A sixth field above 0 is the bytes a pixel takes when the picture is decoded whole, and the
    // shrink does not help there: 8000 x 8000 x 3 is 183 MiB. With 0, the decoded size counts
    // after shrinking, so a 65535 x 65535 JPEG at an eighth of its sides comes to about 192 MiB.
    // The largest claim is about 2^65 bytes, more than a 64-bit integer holds.
    const Row rows[] = {
        {"a real 30000 x 30000 grey PNG is read", {"PNG", 30000, 30000, 1, 1, 0, 1}, ""},
        {"its 16-bit RGBA twin is not",
         {"PNG", 30000, 30000, 4, 2, 0, 1},
         "it is 30000 x 30000 pixels of 4 16-bit samples, 6.7 GiB to decode, and a picture may have at most 1 GiB "
         "decoded"},
        {"a GIF's claim is paid whole at once",
         {"GIF", 65535, 65535, 3, 1, 4, 1},
         "it is 65535 x 65535 pixels: GIF pictures are decoded whole, this one into 16 GiB, and a picture may hold "
         "at most 160 MiB at once"},
        {"a GIF just within", {"GIF", 6400, 6500, 3, 1, 4, 1}, ""},
        {"a JPEG is decoded at an eighth of its sides", {"JPEG", 65535, 65535, 3, 1, 0, 8}, ""},
        {"unless it is progressive",
         {"progressive JPEG", 8000, 8000, 3, 1, 3, 8},
         "it is 8000 x 8000 pixels: progressive JPEG pictures are decoded whole, this one into 183 MiB, and a "
         "picture may hold at most 160 MiB at once"},
        {"a header's largest claim does not overflow",
         {"PNG", 2147483647, 2147483647, 4, 2, 0, 1},
         "it is 2147483647 x 2147483647 pixels of 4 16-bit samples, 34359738336 GiB to decode, and a picture may "
         "have at most 1 GiB decoded"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WhyTooLarge(row.Claim), row.Why);
    }
}

// The work a header claims, by what each kind of pixel costs: the slowest
// picture let through stays far below the processor time a reading may take.
TEST(PictureLimits, RefusesWhatWouldTakeLongerThanAThirdOfTheBackstop) {
    const auto claim = [](const char* format, int width, int height, int bands, int bytes, int shrink, double work,
                          double fileWork, int frames = 1) {
        PictureClaim made{format, width, height, bands, bytes, 0, shrink, frames};
        made.WorkPerPixel = work;
        made.WorkPerFilePixel = fileWork;
        return made;
    };
    struct Row {
        const char* Name;
        PictureClaim Claim;
        std::string Why;
    };
    // Work is frames times pixels times cost: 30000 x 30000 x 1.4 and 20 x 3000 x 3000 x 7 both
    // give 1.26 billion, read as 4.1 s. The shrink divides only WorkPerPixel, by its square: the
    // large JPEG pays 7 / 64 + 3 for each pixel of its file.
    const Row rows[] = {
        {"a real 26000 x 26000 grey PNG is read", claim("PNG", 26000, 26000, 1, 1, 1, 1.4, 0), ""},
        {"not one of 30000 x 30000, though its bytes are within their limit",
         claim("PNG", 30000, 30000, 1, 1, 1, 1.4, 0),
         "it is 30000 x 30000 pixels of 1 8-bit sample, about 4.1 s of processor time to read, and a picture may "
         "take at most 3.2 s"},
        {"a 16-bit grey PNG of as many bytes takes three times as long", claim("PNG", 23170, 23170, 1, 2, 1, 6, 0),
         "it is 23170 x 23170 pixels of 1 16-bit sample, about 10 s of processor time to read, and a picture may "
         "take at most 3.2 s"},
        {"a JPEG pays for its coefficients though it is shrunk", claim("JPEG", 65535, 65535, 3, 1, 8, 7, 3),
         "it is 65535 x 65535 pixels of 3 8-bit samples, about 43 s of processor time to read, and a picture may "
         "take at most 3.2 s"},
        {"a 12-megapixel photo", claim("JPEG", 4000, 3000, 3, 1, 8, 7, 3), ""},
        {"an animation pays for every frame", claim("GIF", 800, 600, 3, 1, 1, 7, 0, 46), ""},
        {"even small ones", claim("GIF", 3000, 3000, 3, 1, 1, 7, 0, 20),
         "it is 20 frames of 3000 x 3000 pixels of 3 8-bit samples, about 4.1 s of processor time to read, and a "
         "picture may take at most 3.2 s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WhyTooSlow(row.Claim), row.Why);
    }
    EXPECT_EQ(WhyTooLargeInAll(3, 3.0 * (1 << 28), 3.0 * (1 << 28)), "");
    EXPECT_EQ(WhyTooLargeInAll(5, 5.0 * (1 << 28), 5.0 * (1 << 28)),
              "its 5 pages come to 1.2 GiB to decode, and a picture may have at most 1 GiB decoded");
    // 5 x 2^26 bytes is 320 MiB, within the limit, so the time is named; in the call above both
    // are over and the size comes first.
    EXPECT_EQ(WhyTooLargeInAll(5, 5.0 * (1 << 26), 5.0 * (1 << 28)),
              "its 5 pages come to about 4.3 s of processor time to read, and a picture may take at most 3.2 s");
}

TEST(PictureLimits, SizesReadAsPeopleWriteThem) {
    EXPECT_EQ(ByteSize(160 << 20), "160 MiB");
    EXPECT_EQ(ByteSize(3 << 19), "1.5 MiB");
    EXPECT_EQ(ByteSize(1 << 30), "1 GiB");
    EXPECT_EQ(ByteSize(7.2e9), "6.7 GiB");
    // These two name the backstops, 256 MiB and 10 s, which lie above the 160 MiB and 3.2 s at
    // which a claim is already refused.
    EXPECT_EQ(NeedsTooMuchMemory(), "it needs more than 256 MiB of memory to be read");
    EXPECT_EQ(TakesTooLong(), "it takes more than 10 s of processor time to be read");
}

}  // namespace
}  // namespace tavrik
