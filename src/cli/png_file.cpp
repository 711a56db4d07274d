#include "cli/png_file.h"

#include <png.h>

#include <string_view>

#include "command/standard_streams.h"
#include "toolkit/errors.h"

#if TAVRIK_PNG_ON_DEMAND
#include <dlfcn.h>
#endif

namespace tavrik {
namespace {

struct PngEncoder {
    decltype(&png_image_write_to_memory) WriteToMemory;
    decltype(&png_image_free) Free;
};

#if TAVRIK_PNG_ON_DEMAND
#define TAVRIK_TEXT_OF(number) #number
#define TAVRIK_NUMBER_TEXT(number) TAVRIK_TEXT_OF(number)

// Where the C library is shared, loading libpng and the libraries it brings
// took a tenth of every conversion's time, which writes no picture: it is
// loaded when the first picture is written, by the name it was built against.
const PngEncoder& Encoder() {
    static const PngEncoder encoder = [] {
        constexpr const char* kLibrary =
            "libpng" TAVRIK_NUMBER_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." TAVRIK_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM);
        void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        void* write = library ? dlsym(library, "png_image_write_to_memory") : nullptr;
        void* free = library ? dlsym(library, "png_image_free") : nullptr;
        if (!write || !free) {
            const char* why = dlerror();
            throw Exception(std::string("Cannot encode the PNG picture: ") + (why ? why : kLibrary));
        }
        return PngEncoder{reinterpret_cast<decltype(&png_image_write_to_memory)>(write),
                          reinterpret_cast<decltype(&png_image_free)>(free)};
    }();
    return encoder;
}
#else
const PngEncoder& Encoder() {
    static const PngEncoder encoder{png_image_write_to_memory, png_image_free};
    return encoder;
}
#endif

}  // namespace

// libpng's simplified API: no setjmp, and the file is encoded in memory so
// that it can replace the old one in one step.
void WritePng(const std::string& path, const RgbImage& image) {
    const PngEncoder& png = Encoder();
    png_image picture{};
    picture.version = PNG_IMAGE_VERSION;
    picture.width = static_cast<png_uint_32>(image.Width);
    picture.height = static_cast<png_uint_32>(image.Height);
    picture.format = PNG_FORMAT_RGB;
    const png_int_32 stride = 3 * image.Width;
    png_alloc_size_t size = 0;
    if (!png.WriteToMemory(&picture, nullptr, &size, 0, image.Pixels.data(), stride, nullptr))
        throw Exception(std::string("Cannot encode the PNG picture: ") + picture.message);
    std::string bytes(size, '\0');
    if (!png.WriteToMemory(&picture, bytes.data(), &size, 0, image.Pixels.data(), stride, nullptr))
        throw Exception(std::string("Cannot encode the PNG picture: ") + picture.message);
    bytes.resize(size);
    png.Free(&picture);
    WriteOutput(path, bytes);
}

}  // namespace tavrik
