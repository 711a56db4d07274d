// libFuzzer target: any bytes, in any format, through the reader that prepare
// uses, from a file as prepare opens it. Each either comes out as the 4032
// dots or is refused with the picture's name and a reason; the header caps
// keep every run small, which libFuzzer's memory and time limits check.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "display/geometry.h"
#include "prepare/picture_reader.h"
#include "support.h"
#include "toolkit/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One file in memory, rewritten for each input: a regular file, as the
    // reader takes, with nothing left on disk.
    static const int fd = ::memfd_create("picture", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    FUZZ_CHECK(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    const auto framing = static_cast<tavrik::Framing>(size % 3);
    try {
        const tavrik::DotLightness dots = tavrik::ReadPictureLightness(path, framing);
        FUZZ_CHECK(dots.size() == tavrik::kDisplayDots);
    } catch (const tavrik::Exception& error) {
        const std::string prefix = "Cannot read the picture \"" + path + "\": ";
        const std::string& message = error.Message();
        if (!message.starts_with(prefix) || message.size() < prefix.size() + 4) FUZZ_FAIL(message);
    }
    return 0;
}
