#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrik {

// The places the buffers were declared with, more than a bank's columns and an
// image's bytes (bitmap/ holds them to those); place 0 is never used.
inline constexpr std::size_t kBankBufPlaces = 88;
inline constexpr std::size_t kImageBufPlaces = 600;

// The state every command shares, alive for the whole run of the program.
// Numbers and buffer bytes start at 0, texts empty. Buffers are indexed from 1.
struct Unit7 {
    std::int32_t TextPos = 0;     // next position to read in the source pane
    std::int32_t ColumnNo = 0;    // column 1..84 of the bank being packed
    std::int32_t BitRowNo = 0;    // bit row 1..8 of the bank being packed
    std::int32_t TotalBytes = 0;  // image bytes listed since start-up
    std::int32_t SpaceRun = 0;    // place of the current position in a run of blanks
    std::int32_t BankNo = 0;      // bank 1..6 being packed
    std::int32_t ImagePos = 0;    // read index 1..504 into ImageBuf
    std::int32_t RecordNo = 0;    // write index into ImageBuf, then record counter
    std::int32_t RecordFill = 0;  // data bytes placed in the current record
    std::int32_t AddrLow = 0;     // address of the next data byte: AddrHigh * 256 + AddrLow
    std::int32_t AddrHigh = 0;
    std::int32_t CheckSum = 0;                                 // checksum accumulator of the current record
    std::int32_t CharCode = 0;                                 // display code chosen last; never reset
    std::int32_t DataByte = 0;                                 // image byte being listed
    std::array<std::uint8_t, kBankBufPlaces + 1> BankBuf{};    // places 1..84 used
    std::array<std::uint8_t, kImageBufPlaces + 1> ImageBuf{};  // places 1..504 used
    std::string AddrLowHex;
    std::string AddrHighHex;
    std::string DataHex;
    std::string CheckSumHex;
    std::string RecLenText;  // ":10", or ":08" for an image's last record
    std::string FileExt;     // extension of the file opened last
};

// A counter as the index of a buffer place; the counters never go negative.
constexpr std::size_t Place(std::int32_t counter) { return static_cast<std::size_t>(counter); }

}  // namespace tavrik
