// Runs a display firmware in simavr against the PCD8544 model and holds what
// the display memory holds after each image to the images of a listing, as
// check reads them: each transfer that ends with SCE going high after data
// bytes is an image shown. Writes what the display shows of each as
// display-N.bin, for the pictures. Exit status 0 when every image matches.
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "hex/format.h"
#include "hex/listed_images.h"
#include "hex/reader.h"
#include "pcd8544_model.h"
#include "sim_avr.h"
#include "sim_elf.h"
#include "toolkit/errors.h"

namespace {

using Memory = std::array<std::uint8_t, PCD8544_RAM_BYTES>;

struct Shown {
    Memory Ram{};
    Memory Glass{};
    std::uint32_t DataBytes = 0;
};

struct Watch {
    std::vector<Shown> Images;
    std::uint32_t DataBytesSeen = 0;
};

void Deselected(pcd8544_t* model, void* param) {
    auto& watch = *static_cast<Watch*>(param);
    if (model->data_bytes == watch.DataBytesSeen) return;  // the end of a command transfer
    Shown shown;
    std::memcpy(shown.Ram.data(), model->ram, shown.Ram.size());
    pcd8544_shown(model, shown.Glass.data());
    shown.DataBytes = model->data_bytes - watch.DataBytesSeen;
    watch.DataBytesSeen = model->data_bytes;
    watch.Images.push_back(shown);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw tavrik::Exception("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// simavr prints what it loads on standard output, where the verdicts go.
void Quietly(const std::function<void()>& step) {
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (kept < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) throw tavrik::Exception("cannot quiet simavr");
    step();
    std::fflush(stdout);
    dup2(kept, STDOUT_FILENO);
    close(kept);
    close(null);
}

int Run(const std::string& elf, const std::string& listing, const std::string& folder) {
    const tavrik::HexFile file = tavrik::ReadHex(FileText(listing));
    if (file.Batches.size() != 1) throw tavrik::Exception(listing + " holds more than one batch");
    const std::vector<tavrik::ListedImage> images = tavrik::ImagesOf(file.Batches.front());

    elf_firmware_t firmware{};
    int read = 0;
    Quietly([&] { read = elf_read_firmware(elf.c_str(), &firmware); });
    if (read != 0) throw tavrik::Exception("simavr cannot read " + elf);
    if (firmware.mmcu[0] == 0) std::snprintf(firmware.mmcu, sizeof firmware.mmcu, "%s", "atmega328p");
    if (firmware.frequency == 0) firmware.frequency = 8000000;  // the F_CPU the firmware is built for
    avr_t* avr = avr_make_mcu_by_name(firmware.mmcu);
    if (!avr) throw tavrik::Exception(std::string("simavr knows no ") + firmware.mmcu);
    avr_init(avr);
    Quietly([&] { avr_load_firmware(avr, &firmware); });

    Watch watch;
    pcd8544_t model;
    pcd8544_init(avr, &model);
    model.deselected = Deselected;
    model.param = &watch;
    pcd8544_connect(avr, &model, 'B', 1, 2, 0);  // D/C on PB1, SCE on PB2, RST on PB0

    // Each image takes 2 s of simulated time at most; a firmware that hangs is stopped.
    const avr_cycle_count_t limit = avr->cycle + avr_cycle_count_t{firmware.frequency} * 2 * (images.size() + 1);
    int state = cpu_Running;
    while (watch.Images.size() < images.size() && avr->cycle < limit && state != cpu_Done && state != cpu_Crashed)
        state = avr_run(avr);
    if (watch.Images.size() < images.size()) {
        std::cerr << "the firmware showed " << watch.Images.size() << " of the " << images.size() << " images\n";
        return 1;
    }
    if (model.ignored != 0) {
        std::cerr << model.ignored << " bytes or commands the controller would not take\n";
        return 1;
    }
    int status = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Shown& shown = watch.Images[i];
        const std::string name =
            "image " + std::to_string(i + 1) + " (" + tavrik::RangeText(images[i].Address, images[i].End()) + ")";
        std::size_t first = 0;
        while (first < shown.Ram.size() && shown.Ram[first] == images[i].Bytes[first]) ++first;
        if (first < shown.Ram.size() || shown.DataBytes != PCD8544_RAM_BYTES || shown.Glass != shown.Ram) {
            std::cerr << name << ": the display memory differs from the listing's";
            if (first < shown.Ram.size()) std::cerr << ", first at byte " << first;
            std::cerr << " (" << shown.DataBytes << " data bytes sent, shown as written: " << (shown.Glass == shown.Ram)
                      << ")\n";
            status = 1;
        } else {
            std::cout << name << ": the display memory holds every byte of the listing's image\n";
        }
        std::ofstream out(folder + "/display-" + std::to_string(i + 1) + ".bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(shown.Glass.data()), static_cast<std::streamsize>(shown.Glass.size()));
        if (!out) throw tavrik::Exception("cannot write into " + folder);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: firmware_display FIRMWARE.elf LISTING.hex FOLDER\n";
        return 2;
    }
    try {
        return Run(argv[1], argv[2], argv[3]);
    } catch (const tavrik::Exception& error) {
        std::cerr << error.Message() << "\n";
        return 1;
    }
}
