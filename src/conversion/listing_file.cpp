#include "conversion/listing_file.h"

#include "command/standard_streams.h"
#include "toolkit/runtime.h"

namespace tavrik {

HexFile ReadHexFile(const std::string& path) {
    // A listing is at most a few megabytes; standard input is bounded all the same.
    constexpr std::size_t kMaxListingFromInput = std::size_t{256} << 20;
    const bool input = path == kStandardStream;
    const std::string text = input ? ReadStandardInput(kMaxListingFromInput) : ReadWholeFile(path);
    try {
        return ReadHex(text);
    } catch (const EHexError& error) {
        throw Exception(ShownName(path) + ", " + error.Message());
    }
}

std::string ShownName(const std::string& path) { return path == kStandardStream ? "standard input" : path; }

}  // namespace tavrik
