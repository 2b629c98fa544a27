// The raster filters against a plain copy of the bytes they read: HalveBitmap of a 750 x 688
// picture (the size an anti-aliased caption of the whole window would be drawn at) to 375 x 344,
// one BlurPass of distance 1 and SmoothRect over the whole 375 x 344 map, and a plain -O3 loop of
// the halving for comparison. Each figure is the filter's time relative to memcpy of the same
// bytes, measured in the same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lyth/platform/graphics/Graphics.h"
#include "lyth/raster/LythFilters.h"

namespace lyth {
namespace {

std::unique_ptr<TBitmap> RandomBitmap(int width, int height, std::uint32_t seed) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    Byte* row = bitmap->ScanLine(y);
    for (int i = 0; i < 3 * width; ++i) row[i] = Byte(random());
  }
  return bitmap;
}

void SetBytes(benchmark::State& state, const TBitmap& read) {
  state.SetBytesProcessed(state.iterations() * std::int64_t(read.Width()) * 3 * read.Height());
}

// memcpy of every row of `from` into `to` (same size).
void CopyRows(TBitmap& from, TBitmap& to) {
  for (int y = 0; y < from.Height(); ++y)
    std::memcpy(to.ScanLine(y), from.ScanLine(y), std::size_t(from.Width()) * 3);
}

void BM_HalveBitmap(benchmark::State& state) {
  auto source = RandomBitmap(750, 688, 1);
  TBitmap dest;
  for (auto _ : state) {
    HalveBitmap(source.get(), &dest);
    benchmark::ClobberMemory();
  }
  SetBytes(state, *source);
}

// The halving as a plain loop over the bytes, built with -O3 like everything else here.
void BM_HalvePlainLoop(benchmark::State& state) {
  auto source = RandomBitmap(750, 688, 1);
  auto dest = RandomBitmap(375, 344, 2);
  for (auto _ : state) {
    for (int y = 0; y < 344; ++y) {
      const Byte* top = source->ScanLine(2 * y);
      const Byte* bottom = source->ScanLine(2 * y + 1);
      Byte* out = dest->ScanLine(y);
      for (int x = 0; x < 375; ++x)
        for (int k = 0; k < 3; ++k)
          out[3 * x + k] = Byte(
              (top[6 * x + k] + top[6 * x + 3 + k] + bottom[6 * x + k] + bottom[6 * x + 3 + k]) >>
              2);
    }
    benchmark::ClobberMemory();
  }
  SetBytes(state, *source);
}

void BM_MemcpyHalveSource(benchmark::State& state) {
  auto source = RandomBitmap(750, 688, 1);
  auto copy = RandomBitmap(750, 688, 2);
  for (auto _ : state) {
    CopyRows(*source, *copy);
    benchmark::ClobberMemory();
  }
  SetBytes(state, *source);
}

void BM_BlurPass(benchmark::State& state) {
  auto map = RandomBitmap(375, 344, 3);
  for (auto _ : state) {
    BlurPass(map.get(), 1);
    benchmark::ClobberMemory();
  }
  SetBytes(state, *map);
}

void BM_SmoothRect(benchmark::State& state) {
  auto map = RandomBitmap(375, 344, 4);
  for (auto _ : state) {
    SmoothRect(map.get(), 0, 0, 374, 343);
    benchmark::ClobberMemory();
  }
  SetBytes(state, *map);
}

void BM_MemcpyMap(benchmark::State& state) {
  auto map = RandomBitmap(375, 344, 3);
  auto copy = RandomBitmap(375, 344, 5);
  for (auto _ : state) {
    CopyRows(*map, *copy);
    benchmark::ClobberMemory();
  }
  SetBytes(state, *map);
}

BENCHMARK(BM_HalveBitmap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalvePlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyHalveSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlurPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmoothRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyMap)->Unit(benchmark::kMicrosecond);

// The console report, then each filter's throughput relative to memcpy of the bytes it reads.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.counters.count("bytes_per_second") == 0) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.function_name;
      if (median || medians_.count(name) == 0)
        rates_[name] = run.counters.at("bytes_per_second").value;
      if (median) medians_[name] = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nFilters relative to memcpy of the same bytes:\n");
    const struct {
      const char *filter, *copy;
    } pairs[] = {{"BM_HalveBitmap", "BM_MemcpyHalveSource"},
                 {"BM_HalvePlainLoop", "BM_MemcpyHalveSource"},
                 {"BM_BlurPass", "BM_MemcpyMap"},
                 {"BM_SmoothRect", "BM_MemcpyMap"}};
    for (const auto& p : pairs) {
      const auto f = rates_.find(p.filter), c = rates_.find(p.copy);
      if (f == rates_.end() || c == rates_.end()) continue;
      std::printf("  %-18s %5.1f %%\n", p.filter + 3, 100 * f->second / c->second);
    }
  }

 private:
  std::map<std::string, double> rates_;
  std::map<std::string, bool> medians_;
};

}  // namespace
}  // namespace lyth

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  lyth::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
