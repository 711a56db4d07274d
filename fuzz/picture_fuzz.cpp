// libFuzzer target: any bytes, in any format, through the reader that prepare
// uses, from a file as prepare opens it, then framed with choices made from
// the same bytes. Each either comes out as a working picture within its bound
// or is refused with the picture's name and a reason; the header caps keep
// every run small, which libFuzzer's memory and time limits check. Framing
// the same picture twice gives the same dots, and the working picture's bytes
// decode to it again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/framing.h"
#include "prepare/picture_reader.h"
#include "support.h"
#include "toolkit/errors.h"

namespace {

// Every choice from the bytes, by a hash of them, so that each mutation frames
// the picture anew; offsets and zooms mostly near the centre, where the
// picture is.
tavrik::PrepareChoices ChoicesOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ULL;
    const auto take = [&](std::uint64_t count) {
        const auto value = static_cast<int>(h % count);
        h /= count;
        return value;
    };
    tavrik::PrepareChoices choices;
    choices.Frame = static_cast<tavrik::Framing>(take(3));
    choices.ZoomPercent = take(2) == 0
                              ? tavrik::kMinZoomPercent + take(tavrik::kMaxZoomPercent - tavrik::kMinZoomPercent + 1)
                              : 50 + take(200);
    choices.OffsetX = take(2) == 0 ? take(2 * tavrik::kMaxOffsetDots + 1) - tavrik::kMaxOffsetDots : take(101) - 50;
    choices.OffsetY = take(101) - 50;
    choices.Rotation = 90 * take(4);
    choices.Mirror = take(2) == 1;
    choices.Brightness = take(2 * tavrik::kMaxTone + 1) - tavrik::kMaxTone;
    choices.Contrast = take(2 * tavrik::kMaxTone + 1) - tavrik::kMaxTone;
    choices.ThinLines = take(2) == 1;
    choices.Halftone = {take(101), static_cast<tavrik::Dither>(take(4)), take(2) == 1};
    choices.FrameNumber = 1 + take(3);
    return choices;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One file in memory, rewritten for each input: a regular file, as the
    // reader takes, with nothing left on disk.
    static const int fd = ::memfd_create("picture", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    FUZZ_CHECK(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    const tavrik::PrepareChoices choices = ChoicesOf(data, size);
    tavrik::WorkingPicture picture;
    try {
        picture = tavrik::ReadWorkingPicture(path, choices.FrameNumber);
    } catch (const tavrik::Exception& error) {
        const std::string prefix = "Cannot read the picture \"" + path + "\": ";
        const std::string& message = error.Message();
        if (!message.starts_with(prefix) || message.size() < prefix.size() + 4) FUZZ_FAIL(message);
        return 0;
    }
    const tavrik::GreyPicture& grey = picture.Picture;
    FUZZ_CHECK(grey.Width > 0 && grey.Height > 0);
    FUZZ_CHECK(std::int64_t{grey.Width} * grey.Height <= tavrik::kWorkingPixels);
    FUZZ_CHECK(grey.Pixels.size() == static_cast<std::size_t>(grey.Width) * static_cast<std::size_t>(grey.Height));
    FUZZ_CHECK(picture.Darkest.Pixels.empty() ||
               (picture.Darkest.Width == grey.Width && picture.Darkest.Height == grey.Height));
    FUZZ_CHECK(picture.Frames >= choices.FrameNumber && picture.Frames <= tavrik::kMostFrames);
    const tavrik::WorkingPicture decoded = tavrik::DecodeWorkingPicture(tavrik::EncodeWorkingPicture(picture));
    FUZZ_CHECK(decoded.Picture.Pixels == grey.Pixels && decoded.Darkest.Pixels == picture.Darkest.Pixels);
    FUZZ_CHECK(tavrik::FramedLightness(picture, choices) == tavrik::FramedLightness(decoded, choices));
    tavrik::PreparedDots(picture, choices);
    return 0;
}
