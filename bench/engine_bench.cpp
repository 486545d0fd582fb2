// Engine benchmarks (Google Benchmark). Run: build/bin/zir_bench
#include <benchmark/benchmark.h>

#include "base/ecma_json.hpp"
#include "bench/generator.hpp"
#include "document/kinship.hpp"
#include "i18n/catalogue.hpp"
#include "layout/family_order.hpp"
#include "layout/generations.hpp"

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

// ---- Generations and family order ------------------------------------------
// Sized by person count (the generated genograms hold about 1.25 nodes per
// person: one union node for every four persons); each run reports its node count.

namespace {

void BM_computeGenerations(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::computeGenerations(doc.nodes, doc.edges, "patient"));
  }
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_computeGenerations)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ordonnerFamilles(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  const zir::IdMap<int> generations = zir::computeGenerations(doc.nodes, doc.edges, "patient");
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::ordonnerFamilles(doc.nodes, doc.edges, generations, "patient"));
  }
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_ordonnerFamilles)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_markKinship(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  for (auto _ : state) benchmark::DoNotOptimize(zir::markKinship(doc.edges, doc.nodes));
}
BENCHMARK(BM_markKinship)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
