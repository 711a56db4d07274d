// The preparation window on a 12-megapixel JPEG: a change of the choices to
// the dots drawn anew, and opening, from the reader's process to the first
// drawing. Run offscreen:
//   prepare_window_bench [PICTURE.jpg] [--benchmark_...]
// Without a picture, one is made with ImageMagick as bench/compare.sh makes it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "prepare_window/dot_view.h"
#include "prepare_window/picture_reading.h"
#include "prepare_window/prepare_window.h"

namespace {

std::string picture;  // the JPEG every benchmark reads
const tavrik::TApplication application("tavrik");

std::unique_ptr<tavrik::PrepareWindow> Opened() {
    auto window = std::make_unique<tavrik::PrepareWindow>(
        application, picture, tavrik::ReadWorkingPicture(TAVRIK_PREPARE, picture, 1),
        [](int frame, tavrik::BackgroundTone background) {
            return tavrik::ReadWorkingPicture(TAVRIK_PREPARE, picture, frame, background);
        });
    window->ReportError = [](const tavrik::ErrorBox& box) { std::fprintf(stderr, "%s\n", box.Text.c_str()); };
    window->show();
    window->findChild<tavrik::DotView*>("Result")->repaint();
    return window;
}

// A slider moved a step and back: the picture framed, toned and halftoned
// again, and the dots painted, each time.
void SliderStep(benchmark::State& state, const char* slider) {
    const auto window = Opened();
    auto* moved = window->findChild<QSlider*>(slider);
    auto* result = window->findChild<tavrik::DotView*>("Result");
    const int first = moved->value();
    int step = 0;
    for (auto _ : state) {
        moved->setValue(first + (++step % 2));
        result->repaint();
    }
}

void BM_RedrawThreshold(benchmark::State& state) { SliderStep(state, "Threshold"); }
void BM_RedrawBrightness(benchmark::State& state) { SliderStep(state, "Brightness"); }

// Zoomed a step in and out, with Floyd-Steinberg: the heaviest halftone.
void BM_RedrawZoomDithered(benchmark::State& state) {
    const auto window = Opened();
    window->findChild<QComboBox*>("Dither")->setCurrentIndex(1);
    auto* result = window->findChild<tavrik::DotView*>("Result");
    int step = 0;
    for (auto _ : state) {
        result->Zoomed(++step % 2 == 1 ? 1 : -1);
        result->repaint();
    }
}

void BM_RedrawRotated(benchmark::State& state) {
    const auto window = Opened();
    auto* turn = window->findChild<QPushButton*>("RotateRight");
    auto* result = window->findChild<tavrik::DotView*>("Result");
    for (auto _ : state) {
        turn->click();
        result->repaint();
    }
}

// tavrik-prepare started and read to the end, its answer decoded, the window
// made, shown and its dots painted.
void BM_Open(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Opened());
}

BENCHMARK(BM_RedrawThreshold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBrightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawZoomDithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawRotated)->Unit(benchmark::kMillisecond);
// The reader's time is its process's own, so the clock on the wall counts.
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    QTemporaryDir folder;
    if (argc > 1 && argv[1][0] != '-') {
        picture = argv[1];
        argv[1] = argv[0];  // the rest is Google Benchmark's
        --argc, ++argv;
    } else {
        picture = folder.filePath("big.jpg").toStdString();
        const QStringList make{"-seed", "7",   "-size",    "4000x3000", "plasma:",
                               "-blur", "0x1", "-quality", "90",        QString::fromStdString(picture)};
        if (QProcess::execute("convert", make) != 0) {
            std::fputs("ImageMagick's convert could not make the picture; give one\n", stderr);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
