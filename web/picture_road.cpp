/*
 * Turns the page's choices and a picture decoded elsewhere into display dots. WhyNotDecoded judges
 * a file from its first bytes, without a decode. A PictureRoad is then driven in order: Begin sets
 * the size, Rows appends grey rows strip by strip, and End makes working pictures of them. Prepare
 * leaves that state unchanged, so it can run again for new choices with no second decode.
 */
#include "picture_road.h"

#include <algorithm>
#include <optional>

#include "command/prepare_choices.h"
#include "picture/framing.h"
#include "picture/grey_picture.h"
#include "picture/picture_limits.h"
#include "picture/rgba_grey.h"
#include "toolkit/bmp.h"
#include "toolkit/picture_format.h"
#include "toolkit/picture_size.h"

namespace tavrik {
namespace {

using emscripten::val;

// The browser decodes a picture whole, to 4 bytes a pixel.
constexpr int kBrowserBands = 4;
constexpr double kBrowserBytesPerPixel = 4;
// WhyNotDecoded compares these as strings with what PictureFormatOf returns, so the spelling must
// match exactly; a format not listed is refused before its size is read.
constexpr std::string_view kBrowserFormats[] = {"PNG", "JPEG", "GIF", "WebP", "AVIF", "BMP"};

}  // namespace

PrepareChoices ChoicesOf(const val& given) {
    const auto number = [&](const char* name, int low, int high) {
        return std::clamp(given[name].as<int>(), low, high);
    };
    PrepareChoices choices;
    const std::string frame = given["frame"].as<std::string>();
    // Any word other than "fill" or "stretch" falls back to Fit.
    choices.Frame = frame == "fill" ? Framing::Fill : frame == "stretch" ? Framing::Stretch : Framing::Fit;
    choices.ZoomPercent = number("zoom", kMinZoomPercent, kMaxZoomPercent);
    choices.OffsetX = number("offsetX", -kMaxOffsetDots, kMaxOffsetDots);
    choices.OffsetY = number("offsetY", -kMaxOffsetDots, kMaxOffsetDots);
    // The division drops the remainder, leaving a quarter turn: 135 / 90 is 1, so 90. The clamp
    // comes first, so 360 ends as 270, not 0.
    choices.Rotation = number("rotation", 0, 270) / 90 * 90;
    choices.Mirror = given["mirror"].as<bool>();
    choices.Brightness = number("brightness", -kMaxTone, kMaxTone);
    choices.Contrast = number("contrast", -kMaxTone, kMaxTone);
    choices.ThinLines = given["thinLines"].as<bool>();
    choices.StretchTones = !given["keepTones"].as<bool>();
    const std::string dither = given["dither"].as<std::string>();
    choices.PickMethod = dither == "automatic";
    // With "automatic" the page's threshold is not read and the default stays; the method is
    // settled later, in Prepare, by WithMethodShown.
    if (!choices.PickMethod) choices.Halftone.ThresholdPercent = number("threshold", 0, 100);
    choices.Halftone.Method = DitherNamed(dither);
    choices.Halftone.Invert = given["invert"].as<bool>();
    choices.Background = BackgroundNamed(given["background"].as<std::string>());
    return choices;
}

// These are the constants ChoicesOf clamps to, so controls and clamp agree. The offset and tone
// limits are magnitudes: their ranges run from minus the value to plus it.
val ChoiceLimits() {
    val out = val::object();
    out.set("minZoom", kMinZoomPercent);
    out.set("maxZoom", kMaxZoomPercent);
    out.set("maxOffset", kMaxOffsetDots);
    out.set("maxTone", kMaxTone);
    return out;
}

std::string WhyNotDecoded(std::string_view head) {
    const std::string_view format = PictureFormatOf(head);
    if (std::find(std::begin(kBrowserFormats), std::end(kBrowserFormats), format) == std::end(kBrowserFormats))
        return format.empty() ? "it is no picture the page reads: PNG, JPEG, GIF, WebP, AVIF or BMP"
                              : "it is a " + std::string(format) +
                                    " file, which the page does not read; tavrik-cli prepare reads PNG, JPEG, GIF, "
                                    "WebP, TIFF, HEIF and AVIF";
    // The format has to be known first, since it decides where in the header the size is looked
    // for.
    const std::optional<ClaimedSize> size = ClaimedSizeOf(head, format);
    if (!size || size->Width <= 0 || size->Height <= 0)
        return "its " + std::string(format) + " header gives no size in its first " +
               ByteSize(static_cast<double>(kPictureProbeBytes));
    if (format == "BMP") return WhyBmpTooLarge(size->Width, size->Height);
    return WhyTooLarge({std::string(format), size->Width, size->Height, kBrowserBands, 1, kBrowserBytesPerPixel, 1});
}

// All four pictures exist from the start, empty, so the other methods dereference them without a
// null check.
PictureRoad::PictureRoad()
    : grey_(std::make_unique<GreyPicture>()),
      greyOnBlack_(std::make_unique<GreyPicture>()),
      working_(std::make_unique<WorkingPicture>()),
      workingOnBlack_(std::make_unique<WorkingPicture>()) {}
// Defined here because unique_ptr needs the complete types to delete them, and the header only
// declares them.
PictureRoad::~PictureRoad() = default;

void PictureRoad::Begin(int width, int height) {
    *working_ = {};
    *workingOnBlack_ = {};
    *greyOnBlack_ = {};
    *grey_ = {width, height, {}};
    // Each side is widened before multiplying: 50000 by 50000 is 2,500,000,000, too much for an
    // int.
    grey_->Pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void PictureRoad::Rows(std::string_view rgba) {
    // The floor of 1 keeps the division below from dividing by zero when the width is 0. At width
    // 100 a row is 400 bytes, so a strip of 4000 bytes holds 10 rows.
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(std::max(grey_->Width, 1));
    const std::span<const std::uint8_t> pixels{reinterpret_cast<const std::uint8_t*>(rgba.data()), rgba.size()};
    const int rows = static_cast<int>(rgba.size() / rowBytes);
    const GreyPicture strip = GreyOfRgba(grey_->Width, rows, pixels);
    // Rows before the first clear pixel are the same on either background.
    bool clear = false;
    // Alpha is the fourth byte of a pixel, so this looks at indexes 3, 7, 11 and on, stopping at
    // the first that is not 255.
    for (std::size_t alpha = 3; alpha < pixels.size() && !clear; alpha += 4) clear = pixels[alpha] != 255;
    if (clear && greyOnBlack_->Pixels.empty()) *greyOnBlack_ = *grey_;
    if (!greyOnBlack_->Pixels.empty()) {
        const GreyPicture onBlack = clear ? GreyOfRgba(grey_->Width, rows, pixels, BackgroundTone::Black) : strip;
        greyOnBlack_->Pixels.insert(greyOnBlack_->Pixels.end(), onBlack.Pixels.begin(), onBlack.Pixels.end());
    }
    grey_->Pixels.insert(grey_->Pixels.end(), strip.Pixels.begin(), strip.Pixels.end());
}

// The greys are reset once used, while the working pictures stay for Prepare. Another picture has
// to start with Begin, which alone sets the size Rows counts by.
void PictureRoad::End() {
    if (!greyOnBlack_->Pixels.empty()) *workingOnBlack_ = WorkingPictureOf(std::move(*greyOnBlack_), 1);
    *working_ = WorkingPictureOf(std::move(*grey_), 1);
    *grey_ = {};
    *greyOnBlack_ = {};
}

DotBits PictureRoad::Prepare(const PrepareChoices& choices, const std::string& picture, const std::string& bitmap,
                             std::string& commandLine, Dither& method) const {
    // Without a working picture on black, the choice of black falls back to the one on white.
    const bool onBlack = choices.Background == BackgroundTone::Black && !workingOnBlack_->Picture.Pixels.empty();
    const WorkingPicture& working = onBlack ? *workingOnBlack_ : *working_;
    // The method picked is shown by the options that give it, as in the window.
    const PrepareChoices shown = WithMethodShown(working, choices);
    commandLine = PrepareCommandLine(picture, bitmap, shown);
    method = shown.Halftone.Method;
    return PreparedDots(working, shown);  // the same dots, the pick not made again
}

}  // namespace tavrik
