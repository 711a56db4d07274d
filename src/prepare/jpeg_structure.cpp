#include "prepare/jpeg_structure.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "toolkit/errors.h"

namespace tavrik {
namespace {

constexpr std::size_t kPiece = std::size_t{64} * 1024;

// The markers of the walk (ITU T.81, table B.1).
constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;
constexpr int kTemporary = 0x01;
constexpr int kFirstRestart = 0xD0;
constexpr int kLastRestart = 0xD7;
constexpr int kHuffmanTables = 0xC4;
constexpr int kExtension = 0xC8;
constexpr int kArithmeticConditioning = 0xCC;
constexpr int kCoefficients = 64;

bool IsStartOfFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != kHuffmanTables && marker != kExtension &&
           marker != kArithmeticConditioning;
}
bool IsProgressive(int marker) { return marker == 0xC2 || marker == 0xCA; }
bool IsRestart(int marker) { return marker >= kFirstRestart && marker <= kLastRestart; }

// The file's bytes from its start, a piece at a time.
class Bytes {
public:
    explicit Bytes(int fd) : fd_(fd) {}

    // The next byte, or -1 at the end of the file (or a failed read).
    int Next() {
        if (at_ == size_ && !Fill()) return -1;
        return piece_[at_++];
    }

    // Passes bytes up to and with the next 0xFF; false at the end of the file.
    bool PastNextFF() {
        for (;;) {
            const void* found = std::memchr(piece_.data() + at_, 0xFF, size_ - at_);
            if (found != nullptr) {
                at_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - piece_.data()) + 1;
                return true;
            }
            at_ = size_;
            if (!Fill()) return false;
        }
    }

    // `count` bytes into `out`, or passed over where `out` is null; false
    // where the file ends first.
    bool Take(std::size_t count, std::vector<std::uint8_t>* out) {
        while (count > 0) {
            if (at_ == size_ && !Fill()) return false;
            const std::size_t step = std::min(count, size_ - at_);
            if (out != nullptr) out->insert(out->end(), piece_.begin() + at_, piece_.begin() + at_ + step);
            at_ += step;
            count -= step;
        }
        return true;
    }

private:
    bool Fill() {
        const ssize_t got = ::pread(fd_, piece_.data(), piece_.size(), offset_);
        if (got <= 0) return false;
        offset_ += got;
        size_ = static_cast<std::size_t>(got);
        at_ = 0;
        return true;
    }

    int fd_;
    off_t offset_ = 0;
    std::array<std::uint8_t, kPiece> piece_{};
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

// What the scans so far carry: in a sequential JPEG, each component at all;
// in a progressive one, each coefficient of each component down to the bit
// it has reached (0: its last), -1 while none of it came.
struct Coverage {
    bool Progressive = false;
    std::vector<int> Components;  // their ids, in the frame's order
    std::vector<bool> Seen;
    std::vector<std::array<int, kCoefficients>> LowestBit;

    void Start(bool progressive, std::vector<int> ids) {
        Progressive = progressive;
        Components = std::move(ids);
        Seen.assign(Components.size(), false);
        std::array<int, kCoefficients> none{};
        none.fill(-1);
        LowestBit.assign(Components.size(), none);
    }

    // A scan's components, its band of coefficients and its lowest bit; false
    // for a component the frame lacks.
    bool Add(const std::vector<int>& ids, int first, int last, int lowestBit) {
        for (const int id : ids) {
            std::size_t c = 0;
            while (c < Components.size() && Components[c] != id) ++c;
            if (c == Components.size()) return false;
            Seen[c] = true;
            for (int k = first; k <= last && k < kCoefficients; ++k)
                LowestBit[c][static_cast<std::size_t>(k)] = lowestBit;
        }
        return true;
    }

    bool Complete() const {
        for (std::size_t c = 0; c < Components.size(); ++c) {
            if (!Seen[c]) return false;
            if (!Progressive) continue;
            for (const int bit : LowestBit[c])
                if (bit != 0) return false;
        }
        return !Components.empty();
    }
};

// Past a scan's compressed data, in which 0xFF is followed by a stuffed 0x00
// or a restart marker: the marker that ends it, or -1 where the file does.
int MarkerAfterScan(Bytes& in) {
    for (;;) {
        if (!in.PastNextFF()) return -1;
        int next = in.Next();
        while (next == 0xFF) next = in.Next();  // fill bytes before a marker
        if (next < 0) return -1;
        if (next != 0x00 && !IsRestart(next)) return next;
    }
}

enum class Walked { Marked, LeftToTheDecoder, EndsAfterAScan };

Walked Walk(int fd, Coverage& coverage) {
    Bytes in(fd);
    if (in.Next() != 0xFF || in.Next() != kStartOfImage) return Walked::LeftToTheDecoder;
    bool framed = false;
    int scans = 0;
    int marker = 0;  // one already read, else 0
    for (;;) {
        if (marker == 0) {
            const int first = in.Next();
            if (first < 0) return scans > 0 ? Walked::EndsAfterAScan : Walked::LeftToTheDecoder;
            if (first != 0xFF) return Walked::LeftToTheDecoder;  // bytes outside a segment: libjpeg's to judge
            do {
                marker = in.Next();
            } while (marker == 0xFF);
            if (marker < 0) return scans > 0 ? Walked::EndsAfterAScan : Walked::LeftToTheDecoder;
        }
        const int code = std::exchange(marker, 0);
        if (code == kEndOfImage) return Walked::Marked;
        if (code == kTemporary || IsRestart(code)) continue;
        if (code == kStartOfImage || code == 0x00) return Walked::LeftToTheDecoder;
        const int high = in.Next();
        const int low = in.Next();
        if (high < 0 || low < 0 || (high << 8 | low) < 2) return Walked::LeftToTheDecoder;
        const auto length = static_cast<std::size_t>(high << 8 | low) - 2;
        const bool read = IsStartOfFrame(code) || code == kStartOfScan;
        std::vector<std::uint8_t> body;
        if (!in.Take(length, read ? &body : nullptr)) return Walked::LeftToTheDecoder;  // cut inside a header
        if (IsStartOfFrame(code)) {
            // precision, height, width, then each component's id, sampling and table
            if (framed || body.size() < 6 || body.size() != 6 + 3 * std::size_t{body[5]})
                return Walked::LeftToTheDecoder;
            std::vector<int> ids;
            for (std::size_t c = 0; c < body[5]; ++c) ids.push_back(body[6 + 3 * c]);
            coverage.Start(IsProgressive(code), std::move(ids));
            framed = true;
        } else if (code == kStartOfScan) {
            // each component's id and tables, then the band and the bits
            if (!framed || body.empty() || body.size() != 4 + 2 * std::size_t{body[0]}) return Walked::LeftToTheDecoder;
            std::vector<int> ids;
            for (std::size_t c = 0; c < body[0]; ++c) ids.push_back(body[1 + 2 * c]);
            const std::size_t band = 1 + 2 * std::size_t{body[0]};
            const int first = coverage.Progressive ? body[band] : 0;
            const int last = coverage.Progressive ? body[band + 1] : kCoefficients - 1;
            const int lowestBit = coverage.Progressive ? body[band + 2] & 0x0F : 0;
            if (!coverage.Add(ids, first, last, lowestBit)) return Walked::LeftToTheDecoder;
            ++scans;
            marker = MarkerAfterScan(in);
            if (marker < 0) return Walked::EndsAfterAScan;
        }
    }
}

// libjpeg's reports: an error ends the decoding, a warning is kept.
struct Reports {
    jpeg_error_mgr Manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf Failed;
    int Warnings = 0;
    int FirstWarning = 0;  // its message code
    std::array<char, JMSG_LENGTH_MAX> FirstText{};
};

// The file as libjpeg reads it, with an end marker after its last byte.
struct EndedSource {
    jpeg_source_mgr Manager;  // first, as above
    int Fd = -1;
    off_t Offset = 0;
    std::array<JOCTET, kPiece> Piece{};
};

constexpr std::array<JOCTET, 2> kEndMarker{0xFF, kEndOfImage};

boolean FillPiece(j_decompress_ptr info) {
    auto* source = reinterpret_cast<EndedSource*>(info->src);
    const ssize_t got = ::pread(source->Fd, source->Piece.data(), source->Piece.size(), source->Offset);
    if (got > 0) {
        source->Offset += got;
        source->Manager.next_input_byte = source->Piece.data();
        source->Manager.bytes_in_buffer = static_cast<std::size_t>(got);
    } else {
        // A 0xFF the file ends with is one of fill before this marker.
        source->Manager.next_input_byte = kEndMarker.data();
        source->Manager.bytes_in_buffer = kEndMarker.size();
    }
    return TRUE;
}

void SkipBytes(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<EndedSource*>(info->src);
    if (count <= 0) return;
    const auto wanted = static_cast<std::size_t>(count);
    if (wanted <= source->Manager.bytes_in_buffer) {
        source->Manager.next_input_byte += wanted;
        source->Manager.bytes_in_buffer -= wanted;
        return;
    }
    source->Offset += static_cast<off_t>(wanted - source->Manager.bytes_in_buffer);
    source->Manager.bytes_in_buffer = 0;
}

// Decodes the whole picture at an eighth of its size, which costs the
// compressed data's every bit but few pixels; false where libjpeg fails.
bool DecodeAll(jpeg_decompress_struct& info, Reports& reports, EndedSource& source) {
    info.err = jpeg_std_error(&reports.Manager);
    reports.Manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<Reports*>(common->err)->Failed, 1);
    };
    reports.Manager.output_message = [](j_common_ptr) {};
    reports.Manager.emit_message = [](j_common_ptr common, int level) {
        auto* kept = reinterpret_cast<Reports*>(common->err);
        if (level >= 0 || kept->Warnings++ > 0) return;
        kept->FirstWarning = kept->Manager.msg_code;
        kept->Manager.format_message(common, kept->FirstText.data());
    };
    if (setjmp(reports.Failed) != 0) return false;
    jpeg_create_decompress(&info);
    source.Manager.init_source = [](j_decompress_ptr) {};
    source.Manager.fill_input_buffer = FillPiece;
    source.Manager.skip_input_data = SkipBytes;
    source.Manager.resync_to_restart = jpeg_resync_to_restart;
    source.Manager.term_source = [](j_decompress_ptr) {};
    info.src = &source.Manager;
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                            info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    return true;
}

// True where libjpeg decodes the file, its end marker put back, without a
// word; raises the damage it finds instead; false where it fails, which
// libvips will then say.
bool WholeWithItsEndMarker(int fd) {
    auto reports = std::make_unique<Reports>();
    auto source = std::make_unique<EndedSource>();
    source->Fd = fd;
    jpeg_decompress_struct info{};
    const bool decoded = DecodeAll(info, *reports, *source);
    jpeg_destroy_decompress(&info);
    if (reports->Warnings == 0) return decoded;
    // Its last scan's data ends before its last block: cut inside it.
    if (reports->FirstWarning == JWRN_HIT_MARKER) throw Exception(CutInsideItsData());
    throw Exception(reports->FirstText.data());
}

}  // namespace

std::string CutInsideItsData() { return "it is cut short inside its compressed data"; }

bool OnlyEndMarkerCut(int fd) {
    Coverage coverage;
    if (Walk(fd, coverage) != Walked::EndsAfterAScan) return false;
    if (!coverage.Complete()) throw Exception(CutInsideItsData());
    return WholeWithItsEndMarker(fd);
}

}  // namespace tavrik
