#include "prepare/frame_structure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "picture/grey_picture.h"

namespace tavrik {
namespace {

// The file, read through a window of 64 KiB that moves with the reads.
class Bytes {
public:
    explicit Bytes(int fd) : fd_(fd) {
        struct stat info {};
        size_ = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }
    std::uint64_t Size() const { return size_; }
    // The byte at `at`; false past the end (or where the file cannot be read).
    bool At(std::uint64_t at, std::uint8_t& byte) {
        if (at >= size_) return false;
        if (at < start_ || at >= start_ + window_.size()) {
            window_.resize(kWindow);
            const ssize_t got = ::pread(fd_, window_.data(), window_.size(), static_cast<off_t>(at));
            window_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            start_ = at;
            if (window_.empty()) return false;
        }
        byte = window_[at - start_];
        return true;
    }
    // A number of `size` bytes, little-endian unless `big`.
    bool Number(std::uint64_t at, int size, bool big, std::uint64_t& value) {
        value = 0;
        for (int i = 0; i < size; ++i) {
            std::uint8_t byte = 0;
            if (!At(at + static_cast<std::uint64_t>(i), byte)) return false;
            const int shift = 8 * (big ? size - 1 - i : i);
            value |= std::uint64_t{byte} << shift;
        }
        return true;
    }

private:
    static constexpr std::size_t kWindow = std::size_t{64} << 10;
    int fd_;
    std::uint64_t size_ = 0;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> window_;
};

constexpr int kMostCounted = kMostFrames + 1;

// The bytes of a colour table that a GIF's packed field announces.
std::uint64_t ColourTableBytes(std::uint8_t packed) { return (packed & 0x80) != 0 ? 3u << ((packed & 7) + 1) : 0; }

// Steps over a run of data sub-blocks, each a length byte and that many
// bytes, ended by an empty one; false where the file ends first.
bool SkipSubBlocks(Bytes& file, std::uint64_t& at) {
    for (;;) {
        std::uint8_t length = 0;
        if (!file.At(at, length)) return false;
        at += 1 + std::uint64_t{length};
        if (length == 0) return true;
        if (at > file.Size()) return false;
    }
}

std::optional<FrameStructure> GifStructure(Bytes& file) {
    std::uint8_t packed = 0;
    if (!file.At(10, packed)) return std::nullopt;  // no whole screen descriptor: libvips says why
    std::uint64_t at = 13 + ColourTableBytes(packed);
    FrameStructure structure;
    while (structure.Frames < kMostCounted) {
        std::uint8_t kind = 0;
        if (!file.At(at, kind) || kind == 0x3B) return structure;  // the trailer, or cut after the last frame
        if (kind == 0x21) {
            // An extension: a label, then sub-blocks. One cut short holds no pixel.
            at += 2;
            if (!SkipSubBlocks(file, at)) return structure;
        } else if (kind == 0x2C) {
            const int frame = structure.Frames + 1;
            std::uint8_t framePacked = 0;
            // The descriptor, its colours, the LZW code size, then the data.
            if (!file.At(at + 9, framePacked)) return FrameStructure{frame, frame};
            at += 10 + ColourTableBytes(framePacked) + 1;
            if (!SkipSubBlocks(file, at)) return FrameStructure{frame, frame};
            structure.Frames = frame;
        } else {
            return std::nullopt;  // not a block GIF knows: libvips decides
        }
    }
    return structure;
}

// The kinds of the numbers a TIFF lists where its pages' data lie.
int TiffTypeBytes(std::uint64_t type) {
    switch (type) {
    case 3: return 2;   // SHORT
    case 4: return 4;   // LONG
    case 16: return 8;  // LONG8, BigTIFF's
    default: return 0;
    }
}

struct TiffLayout {
    bool Big = false;   // Motorola byte order
    bool Wide = false;  // BigTIFF: 8-byte offsets and counts
    int Offset() const { return Wide ? 8 : 4; }
    int Entry() const { return Wide ? 20 : 12; }
    int Count() const { return Wide ? 8 : 2; }
};

// One of an IFD's entries: its tag's values, where they lie.
struct TiffArray {
    std::uint64_t Count = 0;
    int Bytes = 0;  // of each value
    std::uint64_t At = 0;
};

// Whether each piece of a page's data, at offsets[i] for counts[i] bytes, lies
// within the file; false where one passes its end.
bool PiecesWithin(Bytes& file, const TiffLayout& layout, const TiffArray& offsets, const TiffArray& counts) {
    if (offsets.Count != counts.Count) return true;  // damaged otherwise: libtiff says how
    for (std::uint64_t i = 0; i < offsets.Count; ++i) {
        std::uint64_t offset = 0;
        std::uint64_t bytes = 0;
        if (!file.Number(offsets.At + i * static_cast<std::uint64_t>(offsets.Bytes), offsets.Bytes, layout.Big,
                         offset) ||
            !file.Number(counts.At + i * static_cast<std::uint64_t>(counts.Bytes), counts.Bytes, layout.Big, bytes))
            return false;
        if (offset > file.Size() || bytes > file.Size() - offset) return false;
    }
    return true;
}

// Whether the page whose IFD lies at `at` is whole, and where the next lies.
bool TiffPage(Bytes& file, const TiffLayout& layout, std::uint64_t at, std::uint64_t& next) {
    std::uint64_t entries = 0;
    if (!file.Number(at, layout.Count(), layout.Big, entries)) return false;
    const std::uint64_t first = at + static_cast<std::uint64_t>(layout.Count());
    if (entries > file.Size() / static_cast<std::uint64_t>(layout.Entry())) return false;
    TiffArray arrays[4];  // strip offsets and byte counts, tile offsets and byte counts
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = first + i * static_cast<std::uint64_t>(layout.Entry());
        std::uint64_t tag = 0;
        std::uint64_t type = 0;
        std::uint64_t count = 0;
        if (!file.Number(entry, 2, layout.Big, tag) || !file.Number(entry + 2, 2, layout.Big, type) ||
            !file.Number(entry + 4, layout.Offset(), layout.Big, count))
            return false;
        const int slot = tag == 273 ? 0 : tag == 279 ? 1 : tag == 324 ? 2 : tag == 325 ? 3 : -1;
        const int bytes = TiffTypeBytes(type);
        if (slot < 0 || bytes == 0) continue;
        const std::uint64_t value = entry + 4 + static_cast<std::uint64_t>(layout.Offset());
        TiffArray& array = arrays[slot];
        array = {count, bytes, value};
        // Values that fit the entry are held in it; else it holds their offset.
        if (count > static_cast<std::uint64_t>(layout.Offset() / bytes) &&
            !file.Number(value, layout.Offset(), layout.Big, array.At))
            return false;
    }
    if (!file.Number(first + entries * static_cast<std::uint64_t>(layout.Entry()), layout.Offset(), layout.Big, next))
        return false;
    return PiecesWithin(file, layout, arrays[0], arrays[1]) && PiecesWithin(file, layout, arrays[2], arrays[3]);
}

std::optional<FrameStructure> TiffStructure(Bytes& file) {
    std::uint8_t order = 0;
    std::uint64_t version = 0;
    if (!file.At(0, order)) return std::nullopt;
    TiffLayout layout{.Big = order == 'M'};
    if (!file.Number(2, 2, layout.Big, version)) return std::nullopt;
    layout.Wide = version == 43;
    std::uint64_t at = 0;
    if (!file.Number(layout.Wide ? 8 : 4, layout.Offset(), layout.Big, at)) return std::nullopt;
    FrameStructure structure;
    std::set<std::uint64_t> seen;
    while (at != 0 && structure.Frames < kMostCounted) {
        if (!seen.insert(at).second) return std::nullopt;  // pages in a loop: libtiff says so
        const int page = structure.Frames + 1;
        std::uint64_t next = 0;
        if (!TiffPage(file, layout, at, next)) return FrameStructure{page, page};
        structure.Frames = page;
        at = next;
    }
    return structure;
}

}  // namespace

std::optional<FrameStructure> FrameStructureOf(int fd, std::string_view format) {
    Bytes file(fd);
    if (format == "GIF") return GifStructure(file);
    if (format == "TIFF") return TiffStructure(file);
    return std::nullopt;
}

std::string CutShort(std::string_view format, int frame) {
    return "it is cut short inside " + std::string(format == "TIFF" ? "page " : "frame ") + std::to_string(frame);
}

}  // namespace tavrik
