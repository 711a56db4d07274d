/*
 * Checks when a batch of hex data counts as a text image of 8192 bytes and how it is cut into
 * display images of 504. BatchOf builds the batches directly, without any hex text.
 * HoldsWholeImages and ImagesOf are tested as a pair: where the first says yes the second returns
 * the images, where it says no the second throws. The images point into their batch, so the batch
 * is held in a local while they are looked at.
 */
#include "hex/listed_images.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/expect_error.h"

namespace tavrik {
namespace {

// A batch of runs given as (start, bytes), each byte its offset in the run, so that
// an image cut from the wrong place shows.
HexBatch BatchOf(const std::vector<std::pair<std::uint32_t, std::size_t>>& runs) {
    HexBatch batch;
    for (const auto& [start, size] : runs) {
        HexSegment segment{start, {}};
        // The i / 256 term shifts the pattern on each 256-byte page, since i * 7 alone repeats
        // modulo 256: byte 0 is 0, byte 256 is 1.
        for (std::size_t i = 0; i < size; ++i) segment.Bytes.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
        batch.Segments.push_back(std::move(segment));
    }
    return batch;
}

constexpr std::size_t kImage = kDisplayImageBytes;
constexpr std::size_t kText = kTextImageBytes;

TEST(IsTextImage, IsOneRunOfTheTextImagesSizeWithin64KiB) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::size_t>> runs;
        bool text;
    };
    // The last start that fits is 10000 - 2000 = E000 in hex; from E001 the last byte would lie at
    // 10000. Two runs of 4096 add up to the right size but still do not count.
    const Row rows[] = {
        {"8192 bytes at 0", {{0, kText}}, true},
        {"8192 bytes at 1", {{1, kText}}, true},
        {"8192 bytes at 0010", {{0x10, kText}}, true},
        {"8192 bytes ending at 64 KiB", {{0x10000 - kText, kText}}, true},
        {"8192 bytes across 64 KiB", {{0x10000 - kText + 1, kText}}, false},
        {"8192 bytes above 64 KiB", {{0x10000, kText}}, false},
        {"a byte short", {{0, kText - 1}}, false},
        {"a byte over", {{0, kText + 1}}, false},
        {"8192 bytes in two runs", {{0, 4096}, {8192, 4096}}, false},
        {"8192 bytes at 0 and more beyond", {{0, kText}, {0x4000, 16}}, false},
        {"no data", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsTextImage(BatchOf(row.runs)), row.text);
    }
}

TEST(ImagesOf, CutsEachRunIntoImagesFromItsStart) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::size_t>> runs;
        std::vector<std::uint32_t> starts;  // of the images, with the offset of each in its run
        std::vector<std::size_t> offsets;
    };
    const Row rows[] = {
        {"one image at 0", {{0, kImage}}, {0}, {0}},
        {"three in a run", {{0, 3 * kImage}}, {0, 504, 1008}, {0, 504, 1008}},
        {"a run at an odd address", {{0x0101, 2 * kImage}}, {0x0101, 0x0101 + 504}, {0, 504}},
        {"two runs", {{0, kImage}, {0x1000, 2 * kImage}}, {0, 0x1000, 0x1000 + 504}, {0, 0, 504}},
        {"at the top of the 32-bit space", {{0xFFFFFFFF - 503, kImage}}, {0xFFFFFFFF - 503}, {0}},
        {"no data", {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HexBatch batch = BatchOf(row.runs);
        // A batch without runs holds whole images too, and yields an empty list.
        EXPECT_TRUE(HoldsWholeImages(batch));
        const std::vector<ListedImage> images = ImagesOf(batch);
        ASSERT_EQ(images.size(), row.starts.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE("image " + std::to_string(i + 1));
            EXPECT_EQ(images[i].Address, row.starts[i]);
            // Added in 64 bits because the image at FFFFFE08 ends at 100000000, one past what 32
            // bits hold.
            EXPECT_EQ(images[i].End(), std::uint64_t{row.starts[i]} + kImage);
            // The image's bytes are the run's own, not a copy.
            const HexSegment* run = nullptr;
            for (const HexSegment& s : batch.Segments)
                if (s.Start <= images[i].Address && images[i].Address < s.End()) run = &s;
            ASSERT_NE(run, nullptr);
            EXPECT_EQ(images[i].Bytes.data(), run->Bytes.data() + row.offsets[i]);
        }
    }
}

TEST(ImagesOf, RefusesTheFirstRunThatIsNotWholeImages) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::size_t>> runs;
        std::string message;
    };
    // The range in a message ends on the last byte: 503 bytes from 0 end at 502, which is 01F6. In
    // the last row the run of 3 bytes is wrong as well, but the run at 1000 comes first and is the
    // one named.
    const Row rows[] = {
        {"a text image", {{0, kText}}, "the 8192 bytes at 0000-1FFF are not whole images of 504 bytes"},
        {"a byte short", {{0, kImage - 1}}, "the 503 bytes at 0000-01F6 are not whole images of 504 bytes"},
        {"a byte over in a later run",
         {{0, kImage}, {0x1000, kImage + 1}, {0x2000, 3}},
         "the 505 bytes at 1000-11F8 are not whole images of 504 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HexBatch batch = BatchOf(row.runs);
        EXPECT_FALSE(HoldsWholeImages(batch));
        EXPECT_THROW_MSG(ImagesOf(batch), Exception, row.message);
    }
}

}  // namespace
}  // namespace tavrik
