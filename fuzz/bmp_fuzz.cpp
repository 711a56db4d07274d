// libFuzzer target: any input must either decode or fail with a tavrik::Exception.
#include <cstddef>
#include <cstdint>
#include <span>

#include "toolkit/bmp.h"
#include "toolkit/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const tavrik::Bitmap b = tavrik::DecodeBmp(std::span<const std::uint8_t>(data, size));
        // A picture that decodes must be exactly as large as it claims.
        if (b.Pixels.size() != static_cast<std::size_t>(b.Width) * static_cast<std::size_t>(b.Height)) {
            __builtin_trap();
        }
    } catch (const tavrik::Exception&) {
    }
    return 0;
}
