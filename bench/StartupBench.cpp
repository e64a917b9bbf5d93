// Cost of the pieces every window pays for once: a hidden top-level window.
#include "ui/core/Engine.h"

#include <benchmark/benchmark.h>

static void BM_CreateTopLevelWindow(benchmark::State& state) {
    for (auto _ : state) {
        HWND window = ex::createTopLevelWindow({.title = "bench"});
        benchmark::DoNotOptimize(window);
        DestroyWindow(window);
    }
}
BENCHMARK(BM_CreateTopLevelWindow);
