// prepare's two halves on a 12-megapixel photo: reading it into its working
// picture (once a picture), and redrawing the dots from that (at every change
// of a choice in the preparation window), under several sets of choices.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/framing.h"
#include "prepare/picture_reader.h"

namespace {

namespace fs = std::filesystem;

// A 4000 x 3000 JPEG with a photo's worth of detail, made by ImageMagick once
// in a folder of its own; empty when ImageMagick is missing.
const std::string& Photo() {
    struct Made {
        fs::path Folder;
        std::string Path;
        ~Made() {
            if (!Folder.empty()) fs::remove_all(Folder);
        }
    };
    static const Made made = [] {
        Made m;
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tavrik-prepare-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m.Folder = pattern;
        const std::string path = (m.Folder / "photo.jpg").string();
        const std::string command =
            "convert -seed 7 -size 4000x3000 plasma: -blur 0x1 -quality 90 '" + path + "' 2>/dev/null";
        if (std::system(command.c_str()) == 0) m.Path = path;
        return m;
    }();
    return made.Path;
}

void BM_ReadWorkingPicture(benchmark::State& state) {
    if (Photo().empty()) return state.SkipWithError("ImageMagick's convert is missing: no photo to read");
    for (auto _ : state) benchmark::DoNotOptimize(tavrik::ReadWorkingPicture(Photo(), 1));
}
BENCHMARK(BM_ReadWorkingPicture)->Unit(benchmark::kMillisecond);

struct Choices {
    const char* Name;
    tavrik::PrepareChoices Set;
};

std::vector<Choices> ChoiceSets() {
    tavrik::PrepareChoices zoomed;
    zoomed.Frame = tavrik::Framing::Fill;
    zoomed.ZoomPercent = 400;
    zoomed.OffsetX = -30;
    zoomed.Halftone.Method = tavrik::Dither::FloydSteinberg;
    tavrik::PrepareChoices turned;
    turned.Rotation = 90;
    turned.Mirror = true;
    turned.ThinLines = true;
    turned.Contrast = 40;
    turned.Halftone.Method = tavrik::Dither::Atkinson;
    tavrik::PrepareChoices small;
    small.Frame = tavrik::Framing::Stretch;
    small.ZoomPercent = 10;
    small.Brightness = -20;
    small.Halftone.Method = tavrik::Dither::Ordered;
    return {{"defaults", {}},
            {"fill, 400 %, dithered", zoomed},
            {"turned, thin lines", turned},
            {"stretched to 10 %", small}};
}

void BM_RedrawDots(benchmark::State& state) {
    if (Photo().empty()) return state.SkipWithError("ImageMagick's convert is missing: no photo to read");
    static const tavrik::WorkingPicture picture = tavrik::ReadWorkingPicture(Photo(), 1);
    const Choices choices = ChoiceSets()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(choices.Name);
    for (auto _ : state) benchmark::DoNotOptimize(tavrik::PreparedDots(picture, choices.Set));
}
BENCHMARK(BM_RedrawDots)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
