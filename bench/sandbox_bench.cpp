// What the locked-down reader costs a picture: a process forked and locked
// down (the sandbox's own cost), a reader started, its decoders loaded (the
// imaging library's start, which tavrik-prepare paid once a picture before
// there was a reader), locked down and asked one cheap question, and whole
// readings through it of a small PNG and of a 12-megapixel JPEG, to hold
// against tavrik_bench's BM_ReadWorkingPicture of the same photo read in the
// process itself. A program of its own: a reader is forked from a process in
// which the imaging library has not started, as tavrik-prepare is.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "prepare/confined_reader.h"
#include "prepare/sandbox_lockdown.h"

namespace {

namespace fs = std::filesystem;

// Pictures made by ImageMagick once in a folder of their own; empty when it is missing.
struct Pictures {
    fs::path Folder;
    std::string Small;
    std::string Photo;
    ~Pictures() {
        if (!Folder.empty()) fs::remove_all(Folder);
    }
};

const Pictures& Made() {
    static const Pictures made = [] {
        Pictures p;
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tavrik-sandbox-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        p.Folder = pattern;
        const auto make = [&](const std::string& name, const std::string& what) {
            const std::string path = (p.Folder / name).string();
            const std::string command = "convert -seed 7 " + what + " '" + path + "' 2>/dev/null";
            return std::system(command.c_str()) == 0 ? path : std::string();
        };
        p.Small = make("small.png", "-size 120x90 plasma:");
        p.Photo = make("photo.jpg", "-size 4000x3000 plasma: -blur 0x1 -quality 90");
        return p;
    }();
    return made;
}

// The sandbox alone: a process forked and locked down, which then ends.
void BM_ForkedAndLockedDown(benchmark::State& state) {
    double childSeconds = 0;
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                tavrik::LockDown({.KeptDescriptors = 3, .OpenDescriptors = 16});
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        rusage used{};
        ::wait4(pid, &status, 0, &used);
        if (status != 0) return state.SkipWithError("the lockdown failed");
        childSeconds += static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                        1e-6 * static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
    }
    // The child's own processor time, which neither clock above counts.
    state.counters["child_cpu_ms"] = benchmark::Counter(1e3 * childSeconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ForkedAndLockedDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReaderStartedAndLockedDown(benchmark::State& state) {
    if (Made().Small.empty()) return state.SkipWithError("ImageMagick's convert is missing");
    for (auto _ : state) benchmark::DoNotOptimize(tavrik::ConfinedReader(Made().Small).CountFrames());
}
BENCHMARK(BM_ReaderStartedAndLockedDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConfinedReadOfSmallPng(benchmark::State& state) {
    if (Made().Small.empty()) return state.SkipWithError("ImageMagick's convert is missing");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tavrik::ConfinedReader(Made().Small).ReadWorkingPicture(1, tavrik::BackgroundTone::White));
}
BENCHMARK(BM_ConfinedReadOfSmallPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConfinedReadOfPhoto(benchmark::State& state) {
    if (Made().Photo.empty()) return state.SkipWithError("ImageMagick's convert is missing");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tavrik::ConfinedReader(Made().Photo).ReadWorkingPicture(1, tavrik::BackgroundTone::White));
}
BENCHMARK(BM_ConfinedReadOfPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // A reader that ended leaves its question pipe without a reader.
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
