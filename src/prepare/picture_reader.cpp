#include "prepare/picture_reader.h"

#include <gmodule.h>
#include <vips/vips8>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "toolkit/errors.h"
#include "toolkit/file_descriptor.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// Files of formats that only an optional module reads (BMP, through
// ImageMagick) are handed over whole, so they are bounded.
constexpr std::size_t kMaxBufferedPictureBytes = std::size_t{512} * 1024 * 1024;

// libvips starts without its optional modules (ImageMagick, HEIF, PDF and
// others): with the libraries they pull in they cost more memory than the
// whole preparation of a JPEG, and PNG, JPEG, GIF, WebP and TIFF are built in.
// VIPSHOME leads its search for them to a folder that does not exist; they are
// loaded from where they are installed when a picture needs them.
void StartImaging() {
    static std::once_flag started;
    std::call_once(started, [] {
        ::setenv("VIPSHOME", "/nonexistent", 1);
        if (VIPS_INIT("tavrik-prepare") != 0)
            throw Exception("The imaging library cannot start: " + std::string(vips_error_buffer()));
        // Its warnings on damaged files would reach the user beside our own error.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

void LoadOptionalModules() {
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(TAVRIK_VIPS_MODULES, error)) {
            // Kept open for good: the loaders a module registers live in it.
            if (entry.path().extension() == ".so") g_module_open(entry.path().c_str(), G_MODULE_BIND_LAZY);
        }
    });
}

// The library's own reason, on one line, without the name of its inner step.
std::string Reason(const vips::VError& error) {
    std::string text = error.what();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (const auto line = text.rfind('\n'); line != std::string::npos) text = text.substr(line + 1);
    if (const auto colon = text.find(": "); colon != std::string::npos) text = text.substr(colon + 2);
    return text;
}

vips::VOption* ThumbnailOptions(Framing framing) {
    vips::VOption* options = vips::VImage::option()->set("height", kDisplayRows)->set("option_string", "fail_on=error");
    switch (framing) {
    case Framing::Fit: break;
    case Framing::Fill: options->set("crop", VIPS_INTERESTING_CENTRE); break;
    case Framing::Stretch: options->set("size", VIPS_SIZE_FORCE); break;
    }
    return options;
}

// The picture shrunk, or grown, to the display's size as it is framed; JPEG and
// WebP are shrunk while they are decoded, which keeps a large photo cheap.
// The image is worked out lazily: `fd` must stay open until its pixels are taken.
vips::VImage Thumbnail(const FileDescriptor& fd, const std::string& path, Framing framing) {
    vips::VSource source = vips::VSource::new_from_descriptor(fd.get());
    if (vips_foreign_find_load_source(source.get_source()) != nullptr)
        return vips::VImage::thumbnail_source(source, kDisplayColumns, ThumbnailOptions(framing));
    vips_error_clear();
    LoadOptionalModules();
    if (vips_foreign_find_load_source(source.get_source()) != nullptr)
        return vips::VImage::thumbnail_source(source, kDisplayColumns, ThumbnailOptions(framing));
    vips_error_clear();
    // ImageMagick's loader takes no descriptor; it is given the file's bytes.
    const std::string bytes = ReadWholeFile(path, kMaxBufferedPictureBytes);
    if (bytes.size() > kMaxBufferedPictureBytes)
        throw Exception("it is larger than " + std::to_string(kMaxBufferedPictureBytes >> 20) + " MiB");
    if (vips_foreign_find_load_buffer(bytes.data(), bytes.size()) == nullptr)
        throw Exception("it is not a picture in any format read here, such as PNG, JPEG, GIF, WebP, TIFF or BMP");
    VipsBlob* blob = vips_blob_new(nullptr, bytes.data(), bytes.size());
    struct Unref {
        void operator()(VipsBlob* b) const { vips_area_unref(&b->area); }
    };
    const std::unique_ptr<VipsBlob, Unref> held(blob);
    vips::VImage image = vips::VImage::thumbnail_buffer(blob, kDisplayColumns, ThumbnailOptions(framing));
    // The bytes must outlive the decoding, which happens when the pixels are asked for.
    return image.copy_memory();
}

DotLightness Lightness(vips::VImage image) {
    // To 8-bit sRGB first, whatever the picture holds (16 bits, grey, CMYK, Lab),
    // so that the background below is white in any of them.
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.has_alpha())
        image = image.flatten(vips::VImage::option()->set("background", 255.0)->set("max_alpha", 255.0));
    image = image.colourspace(VIPS_INTERPRETATION_B_W);
    if (image.bands() > 1) image = image.extract_band(0);
    image = image.gravity(VIPS_COMPASS_DIRECTION_CENTRE, kDisplayColumns, kDisplayRows,
                          vips::VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND)->set("background", 255.0));
    image = image.cast(VIPS_FORMAT_UCHAR);
    std::size_t size = 0;
    void* pixels = image.write_to_memory(&size);
    DotLightness lightness{};
    if (size == lightness.size()) std::memcpy(lightness.data(), pixels, size);
    g_free(pixels);
    if (size != lightness.size()) throw Exception("it did not come out as " + std::to_string(kDisplayDots) + " dots");
    return lightness;
}

}  // namespace

DotLightness ReadPictureLightness(const std::string& path, Framing framing) {
    StartImaging();
    const auto cannot = [&path](const std::string& why) {
        return Exception("Cannot read the picture \"" + path + "\": " + why);
    };
    const FileDescriptor fd(OpenRegularFile(path));
    try {
        return Lightness(Thumbnail(fd, path, framing));
    } catch (const vips::VError& error) {
        vips_error_clear();
        throw cannot(Reason(error));
    } catch (const EFOpenError&) {
        throw;  // names the file itself
    } catch (const Exception& error) {
        throw cannot(error.Message());
    }
}

}  // namespace tavrik
