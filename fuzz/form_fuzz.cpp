// libFuzzer target: the whole form on one file's bytes. The bytes are opened as
// "in.bmp", added and saved, then opened as "in.txt" and saved, every command
// through the application's dispatch as the window runs it. A tavrik::Exception
// reported in a box is fine where a command may fail; any other exception, a
// crash or a hang is a finding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "app/tavrik.h"
#include "support.h"
#include "toolkit/application.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"

namespace {

using Image = std::array<std::uint8_t, 504>;

// What ADD must make of a bitmap file, from the description of the bit text
// alone: the header is not read, pixel row r (1 = top) is the 12 bytes that begin
// 12r bytes before the end of the first 1000 bytes, and bit k of the byte for
// column c of bank b is the pixel bit of row 8b + k + 1, column c. A byte before
// the start of the file, if such a file is accepted at all, counts as 0.
Image ExpectedImage(const std::uint8_t* data, std::size_t size) {
    const auto n = static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, 1000));
    Image image{};
    for (std::ptrdiff_t b = 0; b < 6; ++b)
        for (std::ptrdiff_t c = 0; c < 84; ++c)
            for (std::ptrdiff_t k = 0; k < 8; ++k) {
                const std::ptrdiff_t at = n - 12 * (8 * b + k + 1) + c / 8;
                const std::uint8_t byte = at >= 0 ? data[at] : 0;
                if ((byte >> (7 - c % 8)) & 1) image[static_cast<std::size_t>(84 * b + c)] |= 1u << k;
            }
    return image;
}

struct Record {
    int count;
    int address;
    int type;
    std::vector<std::uint8_t> data;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is not written either
}

// The records of a listing file, checking that every line is an Intel HEX record
// with upper-case digits, a right byte count and checksum, and a CR LF after it.
std::vector<Record> ReadListing(const std::string& path) {
    const std::string file = tavrik::ReadWholeFile(path);
    std::vector<Record> records;
    std::size_t pos = 0;
    while (pos < file.size()) {
        const std::size_t end = file.find("\r\n", pos);
        FUZZ_CHECK(end != std::string::npos);
        const std::string_view line = std::string_view(file).substr(pos, end - pos);
        pos = end + 2;
        FUZZ_CHECK(line.size() >= 11 && line.size() % 2 == 1 && line[0] == ':');
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 1; i < line.size(); i += 2) {
            const int high = HexDigit(line[i]);
            const int low = HexDigit(line[i + 1]);
            FUZZ_CHECK(high >= 0 && low >= 0);
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
        unsigned sum = 0;
        for (const std::uint8_t b : bytes) sum += b;
        FUZZ_CHECK(sum % 256 == 0);
        FUZZ_CHECK(bytes[0] + 5u == bytes.size());
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
        records.push_back({bytes[0], bytes[1] * 256 + bytes[2], bytes[3],
                           std::vector<std::uint8_t>(bytes.begin() + 4, bytes.end() - 1)});
    }
    return records;
}

void CheckEndOfFile(const Record& r) { FUZZ_CHECK(r.count == 0 && r.address == 0 && r.type == 1); }

// The handler's error box, if any. Errors of another kind than the program's
// own would be reported too, so they are caught first and stop the run.
std::optional<tavrik::ErrorBox> Run(const tavrik::TApplication& app, tavrik::TTavrik& form,
                                    void (tavrik::TTavrik::*handler)()) {
    return app.Dispatch([&] {
        try {
            (form.*handler)();
        } catch (const tavrik::Exception&) {
            throw;
        } catch (const std::exception& error) {
            FUZZ_FAIL(std::string("a command raised ") + typeid(error).name() + ": " + error.what());
        } catch (...) {
            FUZZ_FAIL("a command raised something that is not an exception");
        }
    });
}

void Open(const tavrik::TApplication& app, tavrik::TTavrik& form, const std::string& path,
          std::optional<tavrik::ErrorBox>& box) {
    form.OpenDialog1.Chooser = [path](const tavrik::TOpenDialog&) { return path; };
    box = Run(app, form, &tavrik::TTavrik::open1Click);
}

void MustSucceed(const std::optional<tavrik::ErrorBox>& box, const char* what) {
    if (box) FUZZ_FAIL(std::string(what) + " failed: " + box->Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = fuzz::ScratchFolder();
    static const std::string bitmap = folder + "/in.bmp";
    static const std::string text = folder + "/in.txt";
    static const std::string imageListing = folder + "/temp.hex";
    static const std::string textListing = folder + "/text.hex";
    ::unlink(imageListing.c_str());
    ::unlink(textListing.c_str());

    const tavrik::TApplication app("/usr/bin/tavrik");
    tavrik::TTavrik form;
    form.ImageListingName = imageListing;
    form.TextListingName = textListing;
    form.FormCreate();

    // The bitmap road. ADD must work exactly when Open made a bit text; a SAVE
    // into a writable folder must work whatever came before.
    fuzz::WriteFile(bitmap, data, size);
    std::optional<tavrik::ErrorBox> opened;
    Open(app, form, bitmap, opened);
    FUZZ_CHECK(form.Button1.Enabled && form.Speed2.Enabled);
    const std::optional<tavrik::ErrorBox> added = Run(app, form, &tavrik::TTavrik::Button1Click);
    FUZZ_CHECK(added.has_value() == opened.has_value());
    if (added) {
        // The failed Open left the pane empty, so the first read is past its end.
        FUZZ_CHECK(added->Text == "'' is not a valid integer value.");
        FUZZ_CHECK(form.Button1.Enabled && form.Label3.Caption.empty());
    } else {
        FUZZ_CHECK(!form.Button1.Enabled && form.Label3.Caption == "504");
    }
    MustSucceed(Run(app, form, &tavrik::TTavrik::Speed2Click), "SAVE of the bitmap");
    FUZZ_CHECK(!form.Speed2.Enabled);
    {
        const std::vector<Record> records = ReadListing(imageListing);
        FUZZ_CHECK(records.size() == (added ? 1u : 33u));
        CheckEndOfFile(records.back());
        if (!added) {
            const Image expected = ExpectedImage(data, size);
            for (std::size_t k = 0; k < 32; ++k) {
                const Record& r = records[k];
                FUZZ_CHECK(r.type == 0 && r.address == static_cast<int>(16 * k) && r.count == (k < 31 ? 16 : 8));
                for (std::size_t i = 0; i < r.data.size(); ++i) FUZZ_CHECK(r.data[i] == expected[16 * k + i]);
            }
        }
    }

    // The text road on the same form.
    fuzz::WriteFile(text, data, size);
    std::optional<tavrik::ErrorBox> loaded;
    Open(app, form, text, loaded);
    MustSucceed(loaded, "Open of the text");
    FUZZ_CHECK(form.RichEdit1.Visible && form.Speed2.Enabled);
    MustSucceed(Run(app, form, &tavrik::TTavrik::Speed2Click), "SAVE of the text");
    FUZZ_CHECK(!form.Speed2.Enabled && form.Label3.Caption == "8192");
    {
        const std::vector<Record> records = ReadListing(textListing);
        FUZZ_CHECK(records.size() == 513);
        for (std::size_t k = 0; k < 512; ++k)
            FUZZ_CHECK(records[k].type == 0 && records[k].count == 16 &&
                       records[k].address == static_cast<int>(16 * k));
        CheckEndOfFile(records.back());
    }

    // Files are replaced through temporary files, none of which may stay behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    FUZZ_CHECK(entries == 4);
    return 0;
}
