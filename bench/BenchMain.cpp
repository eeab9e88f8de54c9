// The one main for every benchmark in this folder: CMake globs them into kestrovan_bench.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
