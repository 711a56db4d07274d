#include "picture/grey_picture.h"

#include <algorithm>
#include <cmath>

#include "picture/resample.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

constexpr std::string_view kMark = "TVGP";
constexpr std::size_t kHeaderBytes = 20;

void PutNumber(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t NumberAt(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

}  // namespace

PictureSize WorkingSize(int width, int height) {
    const std::int64_t pixels = std::int64_t{width} * height;
    if (pixels <= kWorkingPixels) return {width, height};
    // Shrunk by one factor; rounding down keeps it within the bound.
    const double scale = std::sqrt(static_cast<double>(kWorkingPixels) / static_cast<double>(pixels));
    PictureSize size{std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
    while (std::int64_t{size.Width} * size.Height > kWorkingPixels) {
        if (size.Width >= size.Height)
            --size.Width;
        else
            --size.Height;
    }
    return size;
}

WorkingPicture WorkingPictureOf(GreyPicture full, int frames) {
    WorkingPicture working;
    working.Frames = frames;
    const PictureSize size = WorkingSize(full.Width, full.Height);
    if (size.Width == full.Width && size.Height == full.Height) {
        working.Picture = std::move(full);
        return working;
    }
    const Placement placement{0, 0, static_cast<double>(size.Width) / full.Width,
                              static_cast<double>(size.Height) / full.Height};
    for (const bool darkest : {false, true}) {
        GreyPicture& shrunk = darkest ? working.Darkest : working.Picture;
        shrunk = {size.Width, size.Height, Resampled(full, {}, placement, size.Width, size.Height, darkest)};
    }
    return working;
}

std::string EncodeWorkingPicture(const WorkingPicture& picture) {
    std::string out(kMark);
    PutNumber(out, static_cast<std::uint32_t>(picture.Picture.Width));
    PutNumber(out, static_cast<std::uint32_t>(picture.Picture.Height));
    PutNumber(out, static_cast<std::uint32_t>(picture.Frames));
    PutNumber(out, picture.Darkest.Pixels.empty() ? 0 : 1);
    out.append(picture.Picture.Pixels.begin(), picture.Picture.Pixels.end());
    out.append(picture.Darkest.Pixels.begin(), picture.Darkest.Pixels.end());
    return out;
}

WorkingPicture DecodeWorkingPicture(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes || bytes.substr(0, kMark.size()) != kMark)
        throw Exception("The picture reader gave no picture");
    const std::uint32_t width = NumberAt(bytes, 4), height = NumberAt(bytes, 8), frames = NumberAt(bytes, 12),
                        darkest = NumberAt(bytes, 16);
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width == 0 || height == 0 || frames == 0 || darkest > 1 || pixels > kWorkingPixels || frames > kMostFrames ||
        bytes.size() - kHeaderBytes != pixels * (1 + darkest))
        throw Exception("The picture reader gave a damaged picture");
    WorkingPicture picture;
    picture.Frames = static_cast<int>(frames);
    const auto pixelsFrom = [&](std::size_t at) {
        return GreyPicture{static_cast<int>(width), static_cast<int>(height),
                           std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                     bytes.begin() + static_cast<std::ptrdiff_t>(at + pixels))};
    };
    picture.Picture = pixelsFrom(kHeaderBytes);
    if (darkest != 0) picture.Darkest = pixelsFrom(kHeaderBytes + static_cast<std::size_t>(pixels));
    return picture;
}

}  // namespace tavrik
