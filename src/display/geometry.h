#pragma once

namespace tavrik {

// The device's display: 84 columns by 48 rows of dots. Its image is 6 banks of
// 8 dot rows; a bank is 84 column bytes, bit 0 of each the top dot. The text
// image holds one display code for each of 8192 character positions.
inline constexpr int kDisplayColumns = 84;
inline constexpr int kDisplayRows = 48;
inline constexpr int kDisplayDots = kDisplayColumns * kDisplayRows;  // 4032
inline constexpr int kBankRows = 8;
inline constexpr int kDisplayBanks = kDisplayRows / kBankRows;
inline constexpr int kDisplayImageBytes = kDisplayBanks * kDisplayColumns;  // 504
inline constexpr int kTextImageBytes = 8192;
// The most images one listing holds: as many as the window's listing pane
// takes, with the end-of-file record (bitmap/image_listing.h works it out).
inline constexpr int kImagesPerListing = 46;

}  // namespace tavrik
