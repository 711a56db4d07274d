#include "prepare/prepare_command.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

// The names --frames writes, which `image NAME-*.bmp` lists in frame order and
// which the refusal of an earlier run's bitmaps looks for.
TEST(FrameBitmapName, IsTheNameBeforeBmpAndTheFrameInTwoDigits) {
    struct Row {
        std::string output;
        int frame;
        std::string name;
    };
    const Row rows[] = {
        {"anim.bmp", 1, "anim-01.bmp"},  {"anim.bmp", 9, "anim-09.bmp"},       {"anim.bmp", 46, "anim-46.bmp"},
        {"anim.bmp", 99, "anim-99.bmp"}, {"out/a.b.bmp", 2, "out/a.b-02.bmp"}, {"x.bmp", 10, "x-10.bmp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output + " " + std::to_string(row.frame));
        EXPECT_EQ(FrameBitmapName(row.output, row.frame), row.name);
    }
}

}  // namespace
}  // namespace tavrik
