#pragma once

#include <benchmark/benchmark.h>

// Runs the benchmarks the command line picks, once the program's own setting up is done; 1 for an argument that
// Google Benchmark does not know, which would otherwise pass unnoticed.
inline int runPickedBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
