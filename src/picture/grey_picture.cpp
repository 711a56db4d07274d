/*
 * Reduces a grey picture to a bounded working size, and packs the result into bytes and back. A
 * picture held whole and one delivered in bands are shrunk by the same code: WorkingSize fixes the
 * target, a RowResampler gathers rows from the top down, and its cells are then read twice, once
 * for the means and once for the darkest pixels. The encoder and decoder share one 20-byte header,
 * so a change to its layout has to be made in both.
 */
#include "picture/grey_picture.h"

#include <algorithm>
#include <cmath>

#include "picture/resample.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

constexpr std::string_view kMark = "TVGP";
constexpr std::size_t kHeaderBytes = kWorkingPictureHeaderBytes;

void PutNumber(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Going through unsigned char keeps a byte of 128 or more from being sign-extended over the higher
// bits. The caller must have checked that four bytes follow `at`.
std::uint32_t NumberAt(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

}  // namespace

PixelSize WorkingSize(int width, int height) {
    // Widened before multiplying, as the product of two large sides would overflow int.
    const std::int64_t pixels = std::int64_t{width} * height;
    if (pixels <= kWorkingPixels) return {width, height};
    // Shrunk by one factor; rounding down keeps it within the bound. A side
    // that comes to one pixel leaves the other the whole bound.
    const double scale = std::sqrt(static_cast<double>(kWorkingPixels) / static_cast<double>(pixels));
    // For example, 4000 x 3000 gives a scale of about 0.2956 and a size of 1182 x 886, which is
    // 1,047,252 pixels against a bound of 1,048,576.
    PixelSize size{std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
    const int most = static_cast<int>(kWorkingPixels);
    // A side held at one pixel has not shrunk by the full scale, so the other would pass the
    // bound: 10,000,000 x 1 scales to about 3,238,000 x 1 and is cut here to 1,048,576 x 1.
    if (size.Width == 1) size.Height = std::min(height, most);
    if (size.Height == 1) size.Width = std::min(width, most);
    while (std::int64_t{size.Width} * size.Height > kWorkingPixels) {
        if (size.Width >= size.Height)
            --size.Width;
        else
            --size.Height;
    }
    return size;
}

WorkingPicture WorkingPictureOf(GreyPicture full, int frames) {
    if (std::int64_t{full.Width} * full.Height <= kWorkingPixels) return {std::move(full), {}, frames};
    return WorkingPictureFrom(full.Width, full.Height, frames, [&](int first, int count, std::uint8_t* rows) {
        // The band callback borrows `full`, which outlives it because WorkingPictureFrom finishes
        // all its reading before it returns. The offset is widened first, since a row number times
        // a width can pass int.
        const auto at = full.Pixels.begin() + static_cast<std::ptrdiff_t>(first) * full.Width;
        std::copy(at, at + static_cast<std::ptrdiff_t>(count) * full.Width, rows);
    });
}

WorkingPicture WorkingPictureFrom(int width, int height, int frames, const RowBand& band) {
    // An empty frame keeps its frame count but has no pixels. The lines below rely on this check:
    // they divide by width, and the clamp needs a height of at least 1. At a width of 4000 a band
    // is 65 rows; past 262,144 the division gives 0 and the clamp makes it one row.
    if (width <= 0 || height <= 0) return {{}, {}, frames};
    // About 256 KiB of rows at a time: libvips holds each step of its work for
    // as many rows, some in 32-bit floats.
    const int rows = std::clamp((1 << 18) / width, 1, height);
    const auto bands = [&](const std::function<void(int first, int count)>& take) {
        for (int first = 0; first < height; first += rows) take(first, std::min(rows, height - first));
    };
    const auto offset = [&](int row) { return static_cast<std::ptrdiff_t>(row) * width; };
    const PixelSize size = WorkingSize(width, height);
    WorkingPicture working;
    working.Frames = frames;
    // Nothing is shrunk, so the bands are written straight into their final place, and Darkest
    // stays empty as the sign of that.
    if (size.Width == width && size.Height == height) {
        working.Picture = {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(offset(height)))};
        bands([&](int first, int count) { band(first, count, working.Picture.Pixels.data() + offset(first)); });
        return working;
    }
    // The two scales are worked out separately because each side was rounded by itself; one common
    // scale would leave the last row or column partly uncovered.
    const Placement placement{0, 0, static_cast<double>(size.Width) / width, static_cast<double>(size.Height) / height};
    RowResampler resampler({width, height}, placement, size.Width, size.Height, true);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(offset(rows)));
    // One buffer serves all the bands, and the last may fill just part of it. The rows reach the
    // resampler in rising order, as AddRow needs.
    bands([&](int first, int count) {
        band(first, count, buffer.data());
        for (int k = 0; k < count; ++k) resampler.AddRow(first + k, buffer.data() + offset(k), 1);
    });
    working.Picture = {size.Width, size.Height, resampler.Cells(false)};
    working.Darkest = {size.Width, size.Height, resampler.Cells(true)};
    return working;
}

// The pixel vectors must hold Width * Height bytes, since the decoder works out their lengths from
// the header alone.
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
    // The product of two 32-bit numbers fits 64 bits, so a huge claimed size cannot wrap round to
    // a small one.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // The length must match exactly: an 84 x 48 picture takes 20 + 4032 = 4052 bytes, or 8084 with
    // Darkest. The subtraction cannot wrap, as the header's length was checked above, and the
    // limits here make the later casts to int fit.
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
