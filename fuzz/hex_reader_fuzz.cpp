// libFuzzer target: the Intel HEX reader on any text. It must read the text or
// refuse it with an EHexError for a line of the file; what it reads must be
// sorted, separate runs of data in batches that follow one another, and writing
// those runs out again as records must read back to the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hex/reader.h"
#include "support.h"

namespace {

std::string Record(int type, std::uint32_t address, const std::uint8_t* data, std::size_t count) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line = ":";
    unsigned sum = 0;
    auto put = [&](unsigned byte) {
        line += kDigits[byte >> 4 & 0xF];
        line += kDigits[byte & 0xF];
        sum += byte;
    };
    put(static_cast<unsigned>(count));
    put(address >> 8 & 0xFF);
    put(address & 0xFF);
    put(static_cast<unsigned>(type));
    for (std::size_t i = 0; i < count; ++i) put(data[i]);
    put((0x100 - sum % 0x100) % 0x100);
    return line + "\r\n";
}

// The runs as records of at most 16 bytes, with extended linear address records
// where a record leaves the first 64 KiB, and an end-of-file record per batch.
std::string Written(const tavrik::HexFile& file) {
    std::string text;
    for (const tavrik::HexBatch& batch : file.Batches) {
        std::uint32_t base = 0;
        for (const tavrik::HexSegment& segment : batch.Segments)
            for (std::size_t at = 0; at < segment.Bytes.size();) {
                const std::uint32_t address = segment.Start + static_cast<std::uint32_t>(at);
                if ((address & 0xFFFF0000u) != base) {
                    base = address & 0xFFFF0000u;
                    const std::uint8_t high[2] = {static_cast<std::uint8_t>(base >> 24),
                                                  static_cast<std::uint8_t>(base >> 16)};
                    text += Record(4, 0, high, 2);
                }
                const std::size_t room = 0x10000 - (address & 0xFFFF);
                const std::size_t count = std::min({std::size_t{16}, segment.Bytes.size() - at, room});
                text += Record(0, address & 0xFFFF, segment.Bytes.data() + at, count);
                at += count;
            }
        text += Record(1, 0, nullptr, 0);
    }
    return text;
}

void CheckShape(const tavrik::HexFile& file, std::size_t lines) {
    FUZZ_CHECK(!file.Batches.empty());
    int next = 1;
    int dataRecords = 0;
    for (const tavrik::HexBatch& batch : file.Batches) {
        FUZZ_CHECK(batch.FirstLine == next && batch.LastLine >= batch.FirstLine);
        next = batch.LastLine + 1;
        dataRecords += batch.DataRecords;
        std::size_t bytes = 0;
        for (std::size_t s = 0; s < batch.Segments.size(); ++s) {
            const tavrik::HexSegment& segment = batch.Segments[s];
            FUZZ_CHECK(!segment.Bytes.empty() && segment.End() <= 0x100000000u);
            if (s > 0) FUZZ_CHECK(segment.Start > batch.Segments[s - 1].End());
            bytes += segment.Bytes.size();
        }
        FUZZ_CHECK(bytes == batch.DataBytes());
    }
    FUZZ_CHECK(static_cast<std::size_t>(next - 1) <= lines);
    FUZZ_CHECK(file.Records == next - 1 && dataRecords + static_cast<int>(file.Batches.size()) <= file.Records);
}

bool SameData(const tavrik::HexFile& a, const tavrik::HexFile& b) {
    if (a.Batches.size() != b.Batches.size()) return false;
    for (std::size_t i = 0; i < a.Batches.size(); ++i) {
        const auto& x = a.Batches[i].Segments;
        const auto& y = b.Batches[i].Segments;
        if (x.size() != y.size()) return false;
        for (std::size_t s = 0; s < x.size(); ++s)
            if (x[s].Start != y[s].Start || x[s].Bytes != y[s].Bytes) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    try {
        const tavrik::HexFile file = tavrik::ReadHex(text);
        CheckShape(file, lines);
        FUZZ_CHECK(SameData(file, tavrik::ReadHex(Written(file))));
    } catch (const tavrik::EHexError& error) {
        FUZZ_CHECK(error.Line() >= 1 && static_cast<std::size_t>(error.Line()) <= lines);
        FUZZ_CHECK(error.Message().starts_with("line " + std::to_string(error.Line()) + ": "));
    }
    return 0;
}
