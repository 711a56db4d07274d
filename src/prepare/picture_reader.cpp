#include "prepare/picture_reader.h"

#include <gmodule.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips8>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/picture_limits.h"
#include "picture/resample.h"
#include "prepare/frame_structure.h"
#include "prepare/jpeg_structure.h"
#include "toolkit/bmp.h"
#include "toolkit/errors.h"
#include "toolkit/file_descriptor.h"
#include "toolkit/picture_format.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// The formats read, by the libvips loader that reads them. Each is one libvips
// marks safe for files from outside, and its cost is known from its header
// (see PictureClaim). BMP is read by our own decoder.
struct Loader {
    const char* Type;
    const char* Format;
};
constexpr Loader kLoaders[] = {
    {"VipsForeignLoadJpegSource", "JPEG"}, {"VipsForeignLoadPngSource", "PNG"},   {"VipsForeignLoadNsgifSource", "GIF"},
    {"VipsForeignLoadWebpSource", "WebP"}, {"VipsForeignLoadTiffSource", "TIFF"}, {"VipsForeignLoadHeifSource", "HEIF"},
};
// A JPEG that lacks only its end marker (OnlyEndMarkerCut): libjpeg's
// warning of the missing marker is then no damage.
constexpr Loader kJpegWithoutEnd{"VipsForeignLoadJpegSource", "JPEG"};
constexpr const char* kFormatsRead = "PNG, JPEG, GIF, WebP, TIFF, HEIF, AVIF or BMP";

// What a file is that libvips would read only with a loader it does not trust
// with files from outside, so that the refusal says what the file is.
constexpr Loader kUntrusted[] = {
    {"VipsForeignLoadSvgSource", "an SVG drawing"},       {"VipsForeignLoadJxlSource", "a JPEG XL picture"},
    {"VipsForeignLoadJp2kSource", "a JPEG 2000 picture"}, {"VipsForeignLoadPpmSource", "a PNM picture"},
    {"VipsForeignLoadRadSource", "a Radiance picture"},   {"VipsForeignLoadFitsSource", "a FITS picture"},
    {"VipsForeignLoadCsvSource", "a CSV table"},          {"VipsForeignLoadVipsSource", "a libvips picture"},
};

// The one optional module whose loader is trusted; the others (ImageMagick,
// PDF, JPEG XL, OpenSlide) are never loaded.
constexpr const char* kHeifModule = "vips-heif.so";

std::mutex gWarningMutex;
std::string gFirstWarning;

std::string TakeFirstWarning() {
    const std::lock_guard lock(gWarningMutex);
    return std::exchange(gFirstWarning, {});
}

// libvips starts without its optional modules: VIPSHOME leads its search for
// them to a folder that does not exist, and HEIF's is loaded when a picture
// needs it. One worker: an 84 x 48 result gains nothing from a thread pool,
// and with several, a damaged file's error could be lost to a race and the
// picture taken as read. Pictures are decoded in memory, never to a file in
// TMPDIR, which a stop at a limit would leave behind.
void StartImaging() {
    static std::once_flag started;
    std::call_once(started, [] {
        ::setenv("VIPSHOME", "/nonexistent", 1);
        ::setenv("VIPS_DISC_THRESHOLD", "1024g", 1);
        if (VIPS_INIT("tavrik-prepare") != 0)
            throw Exception("The imaging library cannot start: " + std::string(vips_error_buffer()));
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        vips_block_untrusted_set(TRUE);
        // Its warnings on damaged files would reach the user beside our own
        // error; the first is kept, for an error that gives no reason.
        const auto keep = [](const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
            const std::lock_guard lock(gWarningMutex);
            if (gFirstWarning.empty() && message != nullptr) gFirstWarning = message;
        };
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, keep, nullptr);
        const auto quiet = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
        g_log_set_handler("GLib-GObject", G_LOG_LEVEL_WARNING, quiet, nullptr);
    });
}

// Set once the reader is locked down: a module can no longer be opened then.
bool gDecodersLoaded = false;

void LoadHeifModule() {
    if (gDecodersLoaded) return;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        const std::string module = std::string(TAVRIK_VIPS_MODULES) + "/" + kHeifModule;
        // Kept open for good: the loaders it registers live in it.
        g_module_open(module.c_str(), G_MODULE_BIND_LAZY);
        // The block covers the loaders known when it is set.
        vips_block_untrusted_set(TRUE);
    });
}

// The library's own reason, on one line, without the name of its inner step.
// The last line that says something: libheif ends its reasons with a line
// that holds only its error code, "(2.100)". libpng gives some of its reasons
// ("Image width exceeds user limit in IHDR") only as a warning.
std::string Reason(const std::string& what, const std::string& warning) {
    // libvips keeps 10 KiB of reasons and ends a longer run with "...": the
    // last, which would say why it stopped, is lost.
    const bool cut = what.find("\n...") != std::string::npos;
    std::string text;
    std::size_t start = 0;
    while (start < what.size()) {
        std::size_t end = what.find('\n', start);
        if (end == std::string::npos) end = what.size();
        std::string line = what.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const auto first = line.find_first_not_of(' ');
        if (first != std::string::npos && line[first] != '(') text = line;
    }
    if (cut) text.clear();
    if (const auto colon = text.find(": "); colon != std::string::npos) text = text.substr(colon + 2);
    if (text.empty()) text = warning;
    if (text.empty()) return "it is damaged or cut short: libvips stopped reading it and gave no reason";
    return text;
}

const Loader* Find(std::string_view type, const auto& table) {
    for (const Loader& loader : table)
        if (type == loader.Type) return &loader;
    return nullptr;
}

std::string Head(int fd) {
    std::string head(kPictureHeadBytes, '\0');
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

bool Untrusted(const char* type) {
    const GType found = g_type_from_name(type);
    if (found == 0) return false;
    const auto* operation = static_cast<VipsOperationClass*>(g_type_class_peek(found));
    return operation != nullptr && (operation->flags & VIPS_OPERATION_UNTRUSTED) != 0;
}

Exception NotTrusted(const std::string& what) {
    return Exception("it is " + what +
                     ", which is not read here: libvips reads such files only with a loader it does not trust "
                     "with files from outside; save it first as a picture in a format read here: " +
                     kFormatsRead);
}

// The loader that reads the file, among those read here; the refusal says why
// any other file is not read.
const Loader& ChooseLoader(const vips::VSource& source, std::string_view head) {
    const char* type = vips_foreign_find_load_source(source.get_source());
    if (type == nullptr) {
        vips_error_clear();
        LoadHeifModule();
        type = vips_foreign_find_load_source(source.get_source());
    }
    vips_error_clear();
    if (type != nullptr)
        if (const Loader* loader = Find(type, kLoaders)) return *loader;
    const std::string_view format = PictureFormatOf(head);
    if (format == "SVG") throw NotTrusted("an SVG drawing");
    if (format == "PDF") throw NotTrusted("a PDF document");
    if (type != nullptr && Untrusted(type)) {
        const Loader* named = Find(type, kUntrusted);
        throw NotTrusted(named != nullptr ? named->Format : std::string("a file of another format"));
    }
    if (!format.empty())
        throw Exception("it begins as " + std::string(format == "HEIF" || format == "AVIF" ? "an " : "a ") +
                        std::string(format) + " picture, but is damaged: libvips cannot read its header");
    throw Exception(std::string("it is not a picture in a format read here: ") + kFormatsRead);
}

// libjpeg calls a cut-off file a warning ("Premature end of JPEG file") and
// fills the rest with grey; here it is the damage it is.
VipsFailOn FailOn(const Loader& loader) {
    if (&loader == &kJpegWithoutEnd) return VIPS_FAIL_ON_NONE;
    return std::strcmp(loader.Format, "JPEG") == 0 ? VIPS_FAIL_ON_WARNING : VIPS_FAIL_ON_ERROR;
}

int BytesPerSample(VipsBandFormat format) {
    switch (format) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_CHAR: return 1;
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_SHORT: return 2;
    case VIPS_FORMAT_DOUBLE:
    case VIPS_FORMAT_COMPLEX: return 8;
    case VIPS_FORMAT_DPCOMPLEX: return 16;
    default: return 4;
    }
}

// The frames of an animation, or the pages of a document, the file holds.
int FramesOf(const vips::VImage& header) {
    const int pages = header.get_typeof("n-pages") != 0 ? header.get_int("n-pages") : 1;
    return std::clamp(pages, 1, kMostFrames);
}

Exception NoSuchFrame(int frames, int frameNumber) {
    return Exception("it holds " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") +
                     ", and there is no frame " + std::to_string(frameNumber));
}

// The loader's options; `page` counts from 0, and kEveryPage loads them all,
// one under another. The decoding is worked out lazily: `fd` must stay open
// until the pixels are taken.
constexpr int kEveryPage = -1;
vips::VImage Load(const Loader& loader, int fd, int page, vips::VOption* options = vips::VImage::option()) {
    options->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", FailOn(loader));
    if (page > 0) options->set("page", page);
    if (page == kEveryPage) options->set("n", -1);
    return vips::VImage::new_from_source(vips::VSource::new_from_descriptor(fd), "", options);
}

// An animation's frame is drawn over those before it: to give frame N, its
// loader decodes the N - 1 before it too, and to give them all, each once.
bool Animated(const Loader& loader) {
    return std::strcmp(loader.Format, "GIF") == 0 || std::strcmp(loader.Format, "WebP") == 0;
}

// The largest of 1, 2, 4 and 8 that a JPEG or WebP may be shrunk by while it
// is decoded and still give its working size.
int ShrinkOnLoad(int width, int height) {
    const PixelSize working = WorkingSize(width, height);
    int shrink = 8;
    while (shrink > 1 && (width / shrink < working.Width || height / shrink < working.Height)) shrink /= 2;
    return shrink;
}

// What a claim comes to, for a run of pages that adds them up.
struct ClaimCost {
    double Bytes = 0;
    double Work = 0;
};

// The work of a pixel (see PictureClaim), as measured on each format: 8-bit
// grey is taken as it is, anything else goes through libvips' colour
// conversions (about 4 units) and the samples' own decoding (a unit a byte,
// two for TIFF's); a JPEG's coefficients and a WebP's pixels are decoded
// whole before they are shrunk.
void SetWork(PictureClaim& claim, std::string_view format) {
    const double perByte = format == "TIFF" ? 2 : 1;
    const bool plainGrey = claim.Bands == 1 && claim.BytesPerSample == 1;
    claim.WorkPerPixel = plainGrey ? 1.4 * perByte : 4 + perByte * claim.Bands * claim.BytesPerSample;
    // Deep grey is brought to 8 bits by libvips' colour conversion, at about the cost of RGB's.
    if (claim.Bands == 1 && claim.BytesPerSample == 2) claim.WorkPerPixel = 7;
    if (format == "JPEG") claim.WorkPerFilePixel = 3;
    if (format == "WebP" || format == "HEIF") claim.WorkPerFilePixel = 8;
}

// Refuses a picture whose decoding would pass the limits, from its header,
// before a pixel is decoded: `frames` frames of `height` rows (a page's) each,
// decoded one after another. Returns what its samples come to.
ClaimCost CheckClaim(const Loader& loader, const vips::VImage& header, int shrink, int frames = 1, int height = 0) {
    PictureClaim claim;
    claim.Format = loader.Format;
    claim.Width = header.width();
    claim.Height = height > 0 ? height : header.height();
    claim.Frames = frames;
    claim.Bands = header.bands();
    claim.BytesPerSample = BytesPerSample(header.format());
    const bool interlaced = header.get_typeof("interlaced") != 0 && header.get_int("interlaced") != 0;
    const double samples = claim.Bands * claim.BytesPerSample;
    const std::string_view format = loader.Format;
    if (format == "JPEG") {
        claim.Shrink = shrink;
        if (interlaced) {
            claim.Format = "progressive JPEG";
            // Colour planes at a quarter of the pixels, when the file says so.
            const bool quarter = header.get_typeof("jpeg-chroma-subsample") != 0 &&
                                 std::string_view(header.get_string("jpeg-chroma-subsample")) == "4:2:0";
            claim.HeldBytesPerPixel = 2 * (quarter ? 1 + (claim.Bands - 1) / 4.0 : claim.Bands);
        }
    } else if (format == "PNG" && interlaced) {
        claim.Format = "interlaced PNG";
        claim.HeldBytesPerPixel = samples;
    } else if (format == "GIF") {
        claim.HeldBytesPerPixel = 4;
    } else if (format == "HEIF") {
        claim.HeldBytesPerPixel = 2 * samples;
    }
    SetWork(claim, format);
    if (const std::string why = WhyTooLarge(claim); !why.empty()) throw Exception(why);
    if (const std::string why = WhyTooSlow(claim); !why.empty()) throw Exception(why);
    return {DecodedBytes(claim), ReadingWork(claim)};
}

// As a viewer shows it: the turn its EXIF data, or TIFF's own tag, asks for.
Orientation OrientationOf(const vips::VImage& image) {
    if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return {};
    switch (image.get_int(VIPS_META_ORIENTATION)) {
    case 2: return {0, true};
    case 3: return {180, false};
    case 4: return {180, true};
    case 5: return {90, true};
    case 6: return {90, false};
    case 7: return {270, true};
    case 8: return {270, false};
    default: return {};
    }
}

// A grey picture is taken as it is, 8-bit; any other goes to 8-bit sRGB
// first, whatever it holds (16 bits, CMYK, Lab), so that the background below
// is the one asked for in any of them, and then to grey. Sparing grey pictures the
// colour conversions of every pixel keeps a large scan quick.
vips::VImage Grey(vips::VImage image, BackgroundTone background) {
    const VipsInterpretation kind = image.interpretation();
    const bool grey = (kind == VIPS_INTERPRETATION_B_W || kind == VIPS_INTERPRETATION_GREY16) && image.bands() <= 2;
    if (!grey) image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (grey && image.format() != VIPS_FORMAT_UCHAR) image = image.colourspace(VIPS_INTERPRETATION_B_W);
    if (image.has_alpha())
        image = image.flatten(vips::VImage::option()
                                  ->set("background", background == BackgroundTone::Black ? 0.0 : 255.0)
                                  ->set("max_alpha", 255.0));
    if (!grey) image = image.colourspace(VIPS_INTERPRETATION_B_W);
    if (image.bands() > 1) image = image.extract_band(0);
    return image.cast(VIPS_FORMAT_UCHAR);
}

// The working picture of each of the `pages` pages that the decoded picture
// holds one under another, top first, handed to `take` in turn: their rows
// taken from libvips a band at a time, each then turned as its file says.
void EachWorkingPage(const vips::VImage& decoded, int pages, int frames, BackgroundTone background,
                     const std::function<void(WorkingPicture)>& take) {
    const vips::VImage grey = Grey(decoded, background);
    const vips::VRegion region = vips::VRegion::new_from_image(grey);
    const int width = grey.width();
    const int height = grey.height() / pages;
    const Orientation orientation = OrientationOf(decoded);
    for (int page = 0; page < pages; ++page) {
        const int top = page * height;
        WorkingPicture working =
            WorkingPictureFrom(width, height, frames, [&](int first, int count, std::uint8_t* rows) {
                region.prepare(0, top + first, width, count);
                for (int k = 0; k < count; ++k)
                    std::memcpy(rows + static_cast<std::ptrdiff_t>(k) * width, region.addr(0, top + first + k),
                                static_cast<std::size_t>(width));
            });
        if (orientation.Rotation != 0 || orientation.Mirror) {
            working.Picture = Oriented(working.Picture, orientation);
            if (!working.Darkest.Pixels.empty()) working.Darkest = Oriented(working.Darkest, orientation);
        }
        take(std::move(working));
    }
}

WorkingPicture WorkingOf(const vips::VImage& decoded, int frames, BackgroundTone background) {
    WorkingPicture result;
    EachWorkingPage(decoded, 1, frames, background, [&](WorkingPicture working) { result = std::move(working); });
    return result;
}

// A BMP, decoded by the decoder the window uses.
// The whole of a BMP, or one byte more than the decoder takes, from `fd`.
std::string BmpBytes(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw EFOpenError(ExpandFileName(path), OsErrorText(errno));
    std::string bytes(std::min(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), kMaxBmpFileBytes + 1), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFOpenError(ExpandFileName(path), OsErrorText(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

WorkingPicture BmpWorkingPicture(int fd, const std::string& path, std::string_view head, int frameNumber,
                                 BackgroundTone background) {
    // The decoder refuses a larger one without saying why.
    const auto claim = ClaimedBmpSize({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});
    if (claim)
        if (const std::string why = WhyBmpTooLarge(claim->Width, claim->Height); !why.empty()) throw Exception(why);
    if (frameNumber > 1) throw NoSuchFrame(1, frameNumber);
    const std::string bytes = BmpBytes(fd, path);
    const Bitmap bitmap = DecodeBmp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (bitmap.Empty()) throw Exception("it holds no pixels");
    std::vector<std::uint8_t> rgba = RgbaBytes(bitmap);
    // Read whole here, while `rgba` is alive.
    const vips::VImage image =
        vips::VImage::new_from_memory(rgba.data(), rgba.size(), bitmap.Width, bitmap.Height, 4, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return WorkingOf(image, 1, background);
}

// The loader that reads the file, and the frames it holds: as many as its
// structure holds where that is walked (a GIF of more than libvips counts),
// of which libvips reaches `Reachable`. A frame cut short is refused here.
struct Opened {
    const Loader* Reads = nullptr;
    int Frames = 1;
    int Reachable = 1;
};

Opened Open(int fd, std::string_view head) {
    const Loader& chosen = ChooseLoader(vips::VSource::new_from_descriptor(fd), head);
    const bool jpeg = std::strcmp(chosen.Format, "JPEG") == 0;
    const Loader& loader = jpeg && OnlyEndMarkerCut(fd) ? kJpegWithoutEnd : chosen;
    if (Animated(loader)) {
        struct stat info {};
        if (::fstat(fd, &info) == 0)
            if (const std::string why = WhyFileTooLarge(loader.Format, info.st_size); !why.empty())
                throw Exception(why);
    }
    const std::optional<FrameStructure> structure = FrameStructureOf(fd, loader.Format);
    if (structure && structure->CutFrame > 0) throw Exception(CutShort(loader.Format, structure->CutFrame));
    const int reachable = FramesOf(Load(loader, fd, 0));
    const int frames = structure ? std::clamp(structure->Frames, reachable, kMostFrames) : reachable;
    return {&loader, frames, reachable};
}

void CheckFrameNumber(const Opened& opened, int frameNumber) {
    if (frameNumber > opened.Frames) throw NoSuchFrame(opened.Frames, frameNumber);
    if (frameNumber > opened.Reachable)
        throw Exception("it holds " + std::to_string(opened.Frames) + " frames, and libvips reads only the first " +
                        std::to_string(opened.Reachable) + " of them");
}

// The shrink a JPEG or WebP is decoded at, as the loader's option.
vips::VOption* ShrinkOptions(const Loader& loader, int shrink) {
    vips::VOption* options = vips::VImage::option();
    if (shrink > 1 && std::strcmp(loader.Format, "JPEG") == 0) options->set("shrink", shrink);
    if (shrink > 1 && std::strcmp(loader.Format, "WebP") == 0) options->set("scale", 1.0 / shrink);
    return options;
}

// Any other picture, by libvips' loader for it; JPEG and WebP are shrunk while
// they are decoded, which keeps a large photo cheap.
WorkingPicture LoadedWorkingPicture(int fd, std::string_view head, int frameNumber, BackgroundTone background) {
    const Opened opened = Open(fd, head);
    const Loader& loader = *opened.Reads;
    CheckFrameNumber(opened, frameNumber);
    const int page = frameNumber - 1;
    int shrink = 1;
    {
        // Gone before the pixels are loaded: a loader that maps the file would hold a second mapping.
        const vips::VImage header = Load(loader, fd, page);
        shrink = ShrinkOnLoad(header.width(), header.height());
        CheckClaim(loader, header, shrink, Animated(loader) ? frameNumber : 1);
    }
    return WorkingOf(Load(loader, fd, page, ShrinkOptions(loader, shrink)), opened.Frames, background);
}

// Every frame of an animation, decoded once from the first to the last, one
// under another as libvips loads them all; every page of a document, whose
// pages are read apart, checked all before the first is decoded.
void EachLoadedFrame(int fd, std::string_view head, int frames, BackgroundTone background,
                     const std::function<void(WorkingPicture)>& take) {
    const Opened opened = Open(fd, head);
    const Loader& loader = *opened.Reads;
    if (opened.Frames != frames) throw Exception("it changed while it was read");
    CheckFrameNumber(opened, frames);
    if (Animated(loader)) {
        int shrink = 1;
        {
            const vips::VImage header = Load(loader, fd, kEveryPage);
            const int height = header.height() / frames;
            shrink = ShrinkOnLoad(header.width(), height);
            CheckClaim(loader, header, shrink, frames, height);
        }
        EachWorkingPage(Load(loader, fd, kEveryPage, ShrinkOptions(loader, shrink)), frames, frames, background, take);
        return;
    }
    std::vector<int> shrinks;
    ClaimCost all;
    for (int page = 0; page < frames; ++page) {
        const vips::VImage header = Load(loader, fd, page);
        shrinks.push_back(ShrinkOnLoad(header.width(), header.height()));
        const ClaimCost cost = CheckClaim(loader, header, shrinks.back());
        all.Bytes += cost.Bytes;
        all.Work += cost.Work;
    }
    if (const std::string why = WhyTooLargeInAll(frames, all.Bytes, all.Work); !why.empty()) throw Exception(why);
    for (int page = 0; page < frames; ++page)
        take(WorkingOf(Load(loader, fd, page, ShrinkOptions(loader, shrinks[static_cast<std::size_t>(page)])), frames,
                       background));
}

// What goes wrong while a picture is read, as the refusal of the picture.
template <typename Read>
auto Refusing(const std::string& path, const Read& read) {
    StartImaging();
    TakeFirstWarning();
    try {
        return read();
    } catch (const vips::VError& error) {
        vips_error_clear();
        const std::string reason = Reason(error.what(), TakeFirstWarning());
        if (reason.find("out of memory") != std::string::npos) throw PictureError(path, NeedsTooMuchMemory());
        throw PictureError(path, reason);
    } catch (const std::bad_alloc&) {
        throw PictureError(path, NeedsTooMuchMemory());
    } catch (const EFOpenError&) {
        throw;  // names the file itself
    } catch (const Exception& error) {
        throw PictureError(path, error.Message());
    }
}

}  // namespace

Exception PictureError(const std::string& path, const std::string& why) {
    return Exception(PictureErrorText(path, why));
}

void LoadDecoders(int fd) {
    StartImaging();
    const std::string_view format = PictureFormatOf(Head(fd));
    // HEIF's module, where the file begins as no picture of the built-in loaders.
    constexpr std::string_view kBuiltIn[] = {"PNG", "JPEG", "GIF", "WebP", "TIFF", "BMP"};
    if (std::find(std::begin(kBuiltIn), std::end(kBuiltIn), format) == std::end(kBuiltIn)) LoadHeifModule();
    // The colour conversions stamp their profiles with the local time, whose
    // zone the C library would read from /etc/localtime on first use.
    ::tzset();
    gDecodersLoaded = true;
}

WorkingPicture ReadWorkingPicture(int fd, const std::string& path, int frameNumber, BackgroundTone background) {
    return Refusing(path, [&] {
        const std::string head = Head(fd);
        if (PictureFormatOf(head) == "BMP") return BmpWorkingPicture(fd, path, head, frameNumber, background);
        return LoadedWorkingPicture(fd, head, frameNumber, background);
    });
}

int CountFrames(int fd, const std::string& path) {
    return Refusing(path, [&] {
        const std::string head = Head(fd);
        return PictureFormatOf(head) == "BMP" ? 1 : Open(fd, head).Frames;
    });
}

void ReadEachFrame(int fd, const std::string& path, int frames, BackgroundTone background,
                   const std::function<void(const WorkingPicture&)>& take) {
    Refusing(path, [&] {
        const std::string head = Head(fd);
        if (PictureFormatOf(head) == "BMP") {
            if (frames != 1) throw Exception("it changed while it was read");
            return take(BmpWorkingPicture(fd, path, head, 1, background));
        }
        EachLoadedFrame(fd, head, frames, background, [&](const WorkingPicture& working) { take(working); });
    });
}

WorkingPicture ReadWorkingPicture(const std::string& path, int frameNumber, BackgroundTone background) {
    const FileDescriptor fd(Refusing(path, [&] { return OpenRegularFile(path); }));
    return ReadWorkingPicture(fd.get(), path, frameNumber, background);
}

}  // namespace tavrik
