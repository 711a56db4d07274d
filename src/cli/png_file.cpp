#include "cli/png_file.h"

#include <png.h>

#include <string_view>

#include "command/standard_streams.h"
#include "toolkit/errors.h"

namespace tavrik {

// libpng's simplified API: no setjmp, and the file is encoded in memory so
// that it can replace the old one in one step.
void WritePng(const std::string& path, const RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width);
    png.height = static_cast<png_uint_32>(image.Height);
    png.format = PNG_FORMAT_RGB;
    const png_int_32 stride = 3 * image.Width;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.Pixels.data(), stride, nullptr))
        throw Exception(std::string("Cannot encode the PNG picture: ") + png.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.Pixels.data(), stride, nullptr))
        throw Exception(std::string("Cannot encode the PNG picture: ") + png.message);
    bytes.resize(size);
    png_image_free(&png);
    WriteOutput(path, bytes);
}

}  // namespace tavrik
