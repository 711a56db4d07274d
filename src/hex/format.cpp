/*
 * Turns addresses and half-open address ranges into the hex text that messages show.
 */
#include "hex/format.h"

namespace tavrik {

std::string AddressText(std::uint64_t address) { return HexDigits(address, kAddressDigits); }

std::string RangeText(std::uint64_t start, std::uint64_t end) {
    // The last byte is end - 1, so end must be above 0, or the unsigned subtraction wraps.
    return AddressText(start) + "-" + AddressText(end - 1);
}

}  // namespace tavrik
