#include "prepare/reading_limits.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>

namespace tavrik {
namespace {

// The limits end the process, so each case runs in a child of its own.
TEST(ReadingLimitsDeathTest, EndTheProcessWithTheirOwnLineAndStatus1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ReadingLimits limits(1, std::int64_t{1} << 40, "too slow\n", "too large\n");
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1UL;
        },
        testing::ExitedWithCode(1), "^too slow\n$");
    // GLib gives up on an allocation it cannot make; the line is ours.
    if (!ReadingLimits::LimitsMemory()) GTEST_SKIP() << "memory is not limited under AddressSanitizer";
    EXPECT_EXIT(
        {
            const ReadingLimits limits(60, std::int64_t{256} << 20, "too slow\n", "too large\n");
            void* block = g_malloc(std::size_t{1} << 30);
            std::memset(block, 1, std::size_t{1} << 30);
            g_free(block);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "^too large\n$");
}

TEST(ReadingLimits, AreLiftedWhenTheReadingEnds) {
    if (!ReadingLimits::LimitsMemory()) GTEST_SKIP() << "memory is not limited under AddressSanitizer";
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_DATA, &before), 0);
    {
        const ReadingLimits limits(60, std::int64_t{256} << 20, "too slow\n", "too large\n");
        rlimit during{};
        ASSERT_EQ(getrlimit(RLIMIT_DATA, &during), 0);
        EXPECT_EQ(during.rlim_cur, rlim_t{256} << 20);
    }
    rlimit after{};
    ASSERT_EQ(getrlimit(RLIMIT_DATA, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
    // A large allocation is made again.
    void* block = g_malloc(std::size_t{512} << 20);
    EXPECT_NE(block, nullptr);
    g_free(block);
}

}  // namespace
}  // namespace tavrik
