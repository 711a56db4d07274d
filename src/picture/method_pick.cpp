#include "picture/method_pick.h"

#include <cmath>
#include <cstddef>

#include "picture/tone_stretch.h"

namespace tavrik {
namespace {

// Close to a tone: within an eighth of the way to the other. Anti-aliased or
// compressed edges stay inside it; a photo's greys do not.
constexpr double kNear = 1.0 / 8;
// A drawing has at least this share of its pixels close to its two tones;
// its edges take up the rest.
constexpr int kDrawingPercent = 90;

}  // namespace

bool LooksLikeDrawing(const GreyPicture& picture) {
    GreyCounts counts{};
    for (const std::uint8_t grey : picture.Pixels) ++counts[grey];
    const ToneRange tones = TonesOf(counts);
    if (tones.Light - tones.Dark < 255.0 / kMostStretch) return false;  // no two tones to keep apart
    const double reach = (tones.Light - tones.Dark) * kNear;
    std::int64_t near = 0, total = 0;
    for (std::size_t grey = 0; grey < counts.size(); ++grey) {
        total += counts[grey];
        const auto v = static_cast<double>(grey);
        if (std::abs(v - tones.Dark) <= reach || std::abs(v - tones.Light) <= reach) near += counts[grey];
    }
    return near * 100 >= total * kDrawingPercent;
}

Dither PickedMethod(const GreyPicture& picture) { return LooksLikeDrawing(picture) ? Dither::None : kPhotoDither; }

}  // namespace tavrik
