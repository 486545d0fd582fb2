// Engine benchmarks (Google Benchmark). Run: build/bin/zir_bench
#include <benchmark/benchmark.h>

#include "base/ecma_json.hpp"
#include "i18n/catalogue.hpp"

namespace {

void BM_traduirePlural(benchmark::State& state) {
  const zir::Json params = {{"n", 3}};
  for (auto _ : state) benchmark::DoNotOptimize(zir::traduire("reglages.journal.corps", params));
}
BENCHMARK(BM_traduirePlural);

void BM_formatNumber(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::formatNumber(x));
    x += 1.37;
  }
}
BENCHMARK(BM_formatNumber);

}  // namespace
