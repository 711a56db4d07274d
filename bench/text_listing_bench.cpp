// The text SAVE without its file write, and reading one position of panes of
// growing size (which must not grow with them).
#include <benchmark/benchmark.h>

#include "text/text_listing.h"

namespace {

void BM_BuildTextListing(benchmark::State& state) {
    tavrik::Unit7 u;
    tavrik::TRichEdit source;
    tavrik::TRichEdit listing;
    std::u32string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += U"Hello, World! It's  a test.\r\n";
    source.SetText(text.substr(0, static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        tavrik::BuildTextListing(u, source, listing);
        const std::string bytes = listing.FileBytes();  // what SaveToFile writes
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BuildTextListing)->Arg(0)->Arg(13)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_ReadOnePosition(benchmark::State& state) {
    tavrik::TRichEdit pane;
    pane.SetText(std::u32string(static_cast<std::size_t>(state.range(0)), U'x'));
    int position = 0;
    for (auto _ : state) {
        pane.SetSelStart(position);
        pane.SetSelLength(1);
        benchmark::DoNotOptimize(pane.SelText());
        position = (position + 7919) % static_cast<int>(state.range(0));
    }
}
BENCHMARK(BM_ReadOnePosition)->Arg(1 << 10)->Arg(1 << 20)->Arg(1 << 26);

}  // namespace
