/*
 * Checks the sentence that refuses a picture for the size its header claims, and the wording of
 * the sizes and limits in such sentences. WhyTooLarge gives an empty string for a claim within the
 * limits, so one table covers both accepted and refused claims.
 */
#include "prepare/picture_limits.h"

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
    // The GIF just within needs 6400 * 6500 * 4 bytes, about 158.7 MiB of the 160 allowed. The
    // largest claim comes to nearly 2^65 bytes, more than a 64-bit integer holds, and still has to
    // be reported in full.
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

TEST(PictureLimits, SizesReadAsPeopleWriteThem) {
    // Whole sizes carry no decimals and small broken ones carry one: 7.2e9 / 2^30 is 6.705,
    // written as 6.7.
    EXPECT_EQ(ByteSize(160 << 20), "160 MiB");
    EXPECT_EQ(ByteSize(3 << 19), "1.5 MiB");
    EXPECT_EQ(ByteSize(1 << 30), "1 GiB");
    EXPECT_EQ(ByteSize(7.2e9), "6.7 GiB");
    EXPECT_EQ(NeedsTooMuchMemory(), "it needs more than 256 MiB of memory to be read");
    EXPECT_EQ(TakesTooLong(), "it takes more than 10 s of processor time to be read");
}

}  // namespace
}  // namespace tavrik
