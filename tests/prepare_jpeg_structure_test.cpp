/*
 * Checks how a JPEG that lost its end is judged: intact, short of its end marker only, or cut
 * inside its data. Jpeg makes a small picture in memory with libjpeg, the tests cut or lengthen
 * its bytes, and OnlyEndMarkerCutOf puts the result in an anonymous file so that the function
 * under test reads a real descriptor. The answer comes back as false, true or an Exception.
 */
#include "prepare/jpeg_structure.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>  // before jpeglib.h
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "support/expect_error.h"
#include "toolkit/errors.h"
#include "toolkit/file_descriptor.h"

namespace tavrik {
namespace {

// A small grey-and-colour picture in JPEG, as libjpeg writes it: baseline, or
// progressive by its usual order of scans.
std::string Jpeg(bool progressive) {
    constexpr std::size_t kWidth = 40;
    constexpr std::size_t kHeight = 24;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so no return codes are
    // checked below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // With a null buffer jpeg_mem_dest allocates one and enlarges it as needed; it belongs to the
    // caller.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(kWidth);
    info.image_height = static_cast<JDIMENSION>(kHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also set up a baseline
    // file, so the progressive scans are chosen after them and before compression starts.
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(kWidth * 3);
    for (std::size_t y = 0; y < kHeight; ++y) {
        for (std::size_t x = 0; x < kWidth; ++x) {
            row[x * 3] = static_cast<JSAMPLE>(x * 6);
            row[x * 3 + 1] = static_cast<JSAMPLE>(y * 10);
            // x ^ y reaches 55, so the product can pass 255 and the cast keeps its low eight bits;
            // this gives blue sharp jumps beside the smooth red and green.
            row[x * 3 + 2] = static_cast<JSAMPLE>((x ^ y) * 8);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied only after jpeg_finish_compress, which writes out what is left and sets
    // out and size to their final values. Destroying the compressor does not release the buffer,
    // hence the free.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// OnlyEndMarkerCut of `bytes`, as a file open at a descriptor.
bool OnlyEndMarkerCutOf(const std::string& bytes) {
    const FileDescriptor fd(::memfd_create("jpeg", MFD_CLOEXEC));
    EXPECT_GE(fd.get(), 0);
    // Writing leaves the file offset at the end, so the function under test gets a descriptor that
    // is not at the start of the file.
    EXPECT_EQ(::write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return OnlyEndMarkerCut(fd.get());
}

// Inside compressed data libjpeg follows each FF byte with a zero, so the last FF DA found is a
// real start-of-scan marker.
std::size_t LastScan(const std::string& jpeg) { return jpeg.rfind("\xFF\xDA"); }

TEST(OnlyEndMarkerCut, ReadsAJpegCutInItsEndMarkerAndRefusesOneCutInItsData) {
    // Whole stands for a return of false, which is also expected for input that is no JPEG or ends
    // before its first scan; EndMarkerCut stands for true and Refused for an Exception.
    enum class Answer { Whole, EndMarkerCut, Refused };
    struct Row {
        const char* Name;
        bool Progressive;
        std::function<std::string(const std::string&)> Cut;
        Answer Wanted;
    };
    // The end marker is two bytes long: dropping 1 leaves its FF, 2 removes it all, and 3 also
    // takes the last byte of the scan. The count is captured by value because the returned lambda
    // outlives the call.
    const auto drop = [](std::size_t count) {
        return [count](const std::string& jpeg) { return jpeg.substr(0, jpeg.size() - count); };
    };
    const std::vector<Row> rows{
        {"whole", false, [](const std::string& jpeg) { return jpeg; }, Answer::Whole},
        {"bytes after its end marker", false, [](const std::string& jpeg) { return jpeg + "trailer"; }, Answer::Whole},
        {"without the end marker's last byte", false, drop(1), Answer::EndMarkerCut},
        {"without its end marker", false, drop(2), Answer::EndMarkerCut},
        {"progressive, without the end marker's last byte", true, drop(1), Answer::EndMarkerCut},
        {"progressive, without its end marker", true, drop(2), Answer::EndMarkerCut},
        {"without the last byte of its scan", false, drop(3), Answer::Refused},
        {"halfway into its scan", false,
         [](const std::string& jpeg) { return jpeg.substr(0, (LastScan(jpeg) + jpeg.size()) / 2); }, Answer::Refused},
        {"progressive, in its last scan", true, drop(3), Answer::Refused},
        {"progressive, before its last scan", true,
         [](const std::string& jpeg) { return jpeg.substr(0, LastScan(jpeg)); }, Answer::Refused},
        {"progressive, in its last scan's marker", true,
         [](const std::string& jpeg) { return jpeg.substr(0, LastScan(jpeg) + 1); }, Answer::Refused},
        // libvips refuses a file cut before its first scan on its own
        {"inside its header", false, [](const std::string& jpeg) { return jpeg.substr(0, 30); }, Answer::Whole},
        {"no JPEG", false, [](const std::string&) { return std::string("GIF89a"); }, Answer::Whole},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string bytes = row.Cut(Jpeg(row.Progressive));
        if (row.Wanted == Answer::Refused) {
            EXPECT_THROW_MSG(OnlyEndMarkerCutOf(bytes), Exception, "it is cut short inside its compressed data");
        } else {
            EXPECT_EQ(OnlyEndMarkerCutOf(bytes), row.Wanted == Answer::EndMarkerCut);
        }
    }
}

TEST(OnlyEndMarkerCut, WalksAFileLargerThanItsPiecesOfReading) {
    // Comments of 64 KiB before the picture: the walk goes on past many pieces.
    std::string jpeg = Jpeg(false);
    std::string comments;
    // A segment's length counts its own two bytes, so FF FF, 65535, calls for 0xFFFD bytes of
    // text. Four such segments put 262148 bytes ahead of the picture's own.
    for (int i = 0; i < 4; ++i) comments += std::string("\xFF\xFE\xFF\xFF", 4) + std::string(0xFFFD, 'c');
    // Offset 2 is just behind the start marker, which has to stay first.
    jpeg.insert(2, comments);
    EXPECT_FALSE(OnlyEndMarkerCutOf(jpeg));
    EXPECT_TRUE(OnlyEndMarkerCutOf(jpeg.substr(0, jpeg.size() - 2)));
    EXPECT_THROW_MSG(OnlyEndMarkerCutOf(jpeg.substr(0, jpeg.size() - 3)), Exception, CutInsideItsData());
}

}  // namespace
}  // namespace tavrik
