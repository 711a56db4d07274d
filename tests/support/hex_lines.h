#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tavrik::test {

// A record line with the checksum worked out here from its bytes, not by the
// record steps, so that a test of those steps does not check them by themselves.
template <typename Address>
std::string RecordLine(int type, Address address, const std::vector<std::uint8_t>& data) {
    const auto at = static_cast<std::uint32_t>(address);
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(at >> 8),
                                       static_cast<std::uint8_t>(at & 0xFF), static_cast<std::uint8_t>(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    int sum = 0;
    for (const std::uint8_t b : bytes) sum += b;
    bytes.push_back(static_cast<std::uint8_t>(-sum & 0xFF));
    std::string line = ":";
    for (const std::uint8_t b : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", b);
        line += digits;
    }
    return line;
}

}  // namespace tavrik::test
