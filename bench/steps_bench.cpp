// The core steps one at a time: opening a bitmap, ADD (onto an empty and onto
// a nearly full listing pane), SAVE of an image listing without its file write,
// and loading texts of growing size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tavrik.h"
#include "bitmap/image_listing.h"
#include "support/bitmaps.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder in memory where there is one, so that file reads measure
// the program and not the disk; removed with all in it when the run ends.
struct ScratchFolder {
    ScratchFolder() {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tavrik-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        Path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(Path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    fs::path Path;
};

fs::path Scratch() {
    static const ScratchFolder folder;
    return folder.Path;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = Scratch() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// A form with one bitmap opened, ready for ADD.
struct OpenedForm {
    OpenedForm() {
        std::string path = WriteFile("picture.bmp", tavrik::test::MonoBitmapFile(tavrik::test::PatternPixels(1)));
        form.OpenDialog1.Chooser = [path](const tavrik::TOpenDialog&) { return path; };
        form.FormCreate();
        form.open1Click();
    }
    tavrik::TTavrik form;
};

void BM_OpenBitmap(benchmark::State& state) {
    OpenedForm opened;
    for (auto _ : state) {
        opened.form.open1Click();  // the picture and the bit text
        benchmark::DoNotOptimize(opened.form.RichEdit1.Text().data());
    }
}
BENCHMARK(BM_OpenBitmap)->Unit(benchmark::kMicrosecond);

// ADD onto a listing pane that already holds `range(0)` images.
void BM_Add(benchmark::State& state) {
    OpenedForm opened;
    tavrik::TTavrik& form = opened.form;
    const tavrik::TRichEdit bitText = form.RichEdit1;
    for (int i = 0; i < state.range(0); ++i) {
        form.RichEdit1 = bitText;
        form.Button1Click();
    }
    const tavrik::TRichEdit listing = form.RichEdit2;
    const tavrik::Unit7 before = form.State;
    for (auto _ : state) {
        state.PauseTiming();
        form.RichEdit1 = bitText;
        form.RichEdit2 = listing;
        form.State = before;
        state.ResumeTiming();
        form.Button1Click();
        benchmark::DoNotOptimize(form.RichEdit2.Text().data());
    }
}
BENCHMARK(BM_Add)->Arg(0)->Arg(45)->Unit(benchmark::kMicrosecond);

// SAVE of an image listing up to its file write: closing the listing and the
// bytes SaveToFile would write.
void BM_SaveImageListingWithoutWrite(benchmark::State& state) {
    OpenedForm opened;
    opened.form.Button1Click();
    const tavrik::TRichEdit listing = opened.form.RichEdit2;
    tavrik::TRichEdit pane;
    for (auto _ : state) {
        state.PauseTiming();
        pane = listing;
        state.ResumeTiming();
        tavrik::CloseImageListing(opened.form.State, pane);
        const std::string bytes = pane.FileBytes();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_SaveImageListingWithoutWrite)->Unit(benchmark::kMicrosecond);

void BM_LoadText(benchmark::State& state) {
    const std::string line = "Príliš žluťoučký kôň úpěl ďábelské ódy, 0123456789 !?\n";
    std::string text;
    text.reserve(static_cast<std::size_t>(state.range(0)) + line.size());
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += line;
    text.resize(static_cast<std::size_t>(state.range(0)));
    // Cut at a character's end, so that the text stays UTF-8.
    while (static_cast<unsigned char>(text.back()) >= 0x80) text.pop_back();
    text.resize(static_cast<std::size_t>(state.range(0)), 'x');
    const std::string path = WriteFile("text" + std::to_string(state.range(0)) + ".txt", text);
    for (auto _ : state) {
        tavrik::TRichEdit pane;
        pane.LoadFromFile(path);
        benchmark::DoNotOptimize(pane.Text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LoadText)->Arg(1 << 10)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
