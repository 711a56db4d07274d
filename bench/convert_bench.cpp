// tavrik-cli image without the process around it: bitmaps as prepare makes
// them read, checked, opened, added and saved with their depfile, as a build
// calls it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert.h"
#include "support/bitmaps.h"

namespace {

namespace fs = std::filesystem;

void BM_ConvertImages(benchmark::State& state) {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "tavrik-convert-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path folder(pattern);
    tavrik::ConvertRequest request;
    for (int i = 1; i <= state.range(0); ++i) {
        const fs::path file = folder / ("p" + std::to_string(i) + ".bmp");
        std::string bytes = tavrik::test::MonoBitmapFile(tavrik::test::PatternPixels(static_cast<unsigned>(i)));
        bytes.replace(54, 8, std::string("\xFF\xFF\xFF\0\0\0\0\0", 8));  // prepare's palette, entry 0 white
        std::ofstream(file, std::ios::binary) << bytes;
        request.Files.push_back(file.string());
    }
    request.Output = (folder / "out.hex").string();
    request.Depfile = (folder / "out.d").string();
    for (auto _ : state) {
        std::ostringstream err;
        if (tavrik::ConvertImages("tavrik-cli", request, err) != tavrik::ExitStatus::Done)
            state.SkipWithError("failed");
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ConvertImages)->Arg(1)->Arg(46)->Unit(benchmark::kMicrosecond);

}  // namespace
