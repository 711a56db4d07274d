#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

// Raises Exception when `bytes` from `start` would pass the 64 KiB that a
// record's address reaches, naming the addresses they would need and the
// highest start that fits.
void RefuseBeyondAddressSpace(std::uint64_t start, std::uint64_t bytes);

// A listing whose data records all lie `offset` higher: each record formed again
// by the record steps at its new address, with its bytes and byte count, so that
// only addresses and checksums change; end-of-file records and line ends stay as
// they are. The listing is read strictly first; one that would pass the 64 KiB is
// refused as RefuseBeyondAddressSpace does. Only data and end-of-file records
// are moved: another record type raises Exception.
std::string ListingAt(std::string_view listing, std::uint32_t offset);

}  // namespace tavrik
