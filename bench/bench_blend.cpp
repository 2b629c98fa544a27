// BlendMaps against pixman compositing the same region (OVER, x8r8g8b8 source through a
// component-alpha a8r8g8b8 mask onto x8r8g8b8) and against a plain copy of the region.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lyth/platform/graphics/Graphics.h"
#include "lyth/raster/LythGraphics.h"

namespace lyth {
namespace {

// All three pictures have this size, which gives them equal rows of 3 * 375 = 1125 pixel bytes.
// The cases index them with the same row numbers, so a region must not exceed it in either
// direction.
constexpr int kMapWidth = 375;
constexpr int kMapHeight = 344;

struct TRegion {
  const char* Name;
  int Width;
  int Height;
};
// Name becomes the part after the slash in each benchmark's name, and the reporter builds its
// look-up keys from it too. The first region covers the whole map, 129000 pixels; the second has
// only 324, so the fixed cost of a call weighs far more there.
constexpr TRegion kRegions[] = {{"375x344", 375, 344}, {"18x18", 18, 18}};

// The fixed seed gives the same bytes on every run, so timings of separate runs compare like with
// like.
std::unique_ptr<TBitmap> RandomBitmap(std::uint32_t seed) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(kMapWidth, kMapHeight);
  std::mt19937 random(seed);
  for (int y = 0; y < kMapHeight; ++y) {
    Byte* row = bitmap->ScanLine(y);
    for (int i = 0; i < 3 * kMapWidth; ++i) row[i] = Byte(random());
  }
  return bitmap;
}

// The pictures every case works on: a colour map, a grey map and the canvas beneath.
struct TPictures {
  std::unique_ptr<TBitmap> Source = RandomBitmap(1);
  std::unique_ptr<TBitmap> Alpha = RandomBitmap(2);
  std::unique_ptr<TBitmap> Canvas = RandomBitmap(3);
};

// Built on the first call, which each case makes before its timed loop. The canvas is shared and
// keeps what earlier cases and iterations wrote to it.
TPictures& Pictures() {
  static TPictures pictures;
  return pictures;
}

// Counts pixels, not bytes: 100 iterations of 18x18 give 32400 items. This yields the
// items_per_second counter, without which the reporter ignores a run.
void SetPixels(benchmark::State& state, const TRegion& region) {
  state.SetItemsProcessed(state.iterations() * region.Width * region.Height);
}

void BM_BlendMaps(benchmark::State& state, TRegion region) {
  TPictures& p = Pictures();
  TCanvas* canvas = p.Canvas->Canvas();
  for (auto _ : state) {
    BlendMaps(p.Source.get(), 0, 0, Word(region.Width), Word(region.Height), p.Alpha.get(), 0, 0,
              canvas, 0, 0);
    // Makes the compiler treat the written pixels as observed, so it cannot drop or merge the work
    // of successive iterations.
    benchmark::ClobberMemory();
  }
  SetPixels(state, region);
}

// Only the per-row blend, no temporary bitmap and no block copies.
void BM_BlendRows(benchmark::State& state, TRegion region, detail::TBlendRowFn fn) {
  TPictures& p = Pictures();
  for (auto _ : state) {
    // The row function takes a count of bytes, three per pixel. The ScanLine calls for each row
    // are part of the measured time.
    for (int r = 0; r < region.Height; ++r)
      fn(p.Canvas->ScanLine(r), p.Source->ScanLine(r), p.Alpha->ScanLine(r),
         std::size_t(region.Width) * 3);
    benchmark::ClobberMemory();
  }
  SetPixels(state, region);
}

// A 32-bit copy of a bitmap for pixman. The pixman image points into Bits without owning them, so
// Bits must keep their address while Image lives. Copying is deleted because two objects would
// otherwise release the same image.
struct TPixmanImage {
  std::vector<std::uint32_t> Bits;
  pixman_image_t* Image = nullptr;
  // The first byte of a pixel goes into the lowest channel and the top byte is always 0xFF: bytes
  // 10, 20, 30 (hex) become 0xFF302010.
  TPixmanImage(pixman_format_code_t format, const TBitmap& from)
      : Bits(std::size_t(kMapWidth) * kMapHeight) {
    for (int y = 0; y < kMapHeight; ++y) {
      const Byte* row = from.ScanLine(y);
      for (int x = 0; x < kMapWidth; ++x)
        Bits[std::size_t(y) * kMapWidth + x] = std::uint32_t(row[3 * x]) |
                                               std::uint32_t(row[3 * x + 1]) << 8 |
                                               std::uint32_t(row[3 * x + 2]) << 16 | 0xFF000000u;
    }
    // The last argument is the row length in bytes, 375 * 4 = 1500.
    Image = pixman_image_create_bits(format, kMapWidth, kMapHeight, Bits.data(), kMapWidth * 4);
  }
  ~TPixmanImage() { pixman_image_unref(Image); }
  TPixmanImage(const TPixmanImage&) = delete;
  TPixmanImage& operator=(const TPixmanImage&) = delete;
};

// The pictures are converted before the loop, so only compositing is timed, and the blend goes to
// a private copy that leaves the shared canvas alone.
void BM_PixmanOver(benchmark::State& state, TRegion region) {
  TPictures& p = Pictures();
  TPixmanImage source(PIXMAN_x8r8g8b8, *p.Source);
  TPixmanImage mask(PIXMAN_a8r8g8b8, *p.Alpha);
  TPixmanImage dest(PIXMAN_x8r8g8b8, *p.Canvas);
  // Makes each colour channel of the mask weight its own channel of the source. Without it pixman
  // would use only the mask's alpha, 0xFF everywhere, and the blend would become a plain copy.
  pixman_image_set_component_alpha(mask.Image, 1);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, source.Image, mask.Image, dest.Image, 0, 0, 0, 0, 0, 0,
                             region.Width, region.Height);
    benchmark::ClobberMemory();
  }
  SetPixels(state, region);
}

// The floor: the least a blend of this region can do, one pass reading the colour map, the grey map
// and the canvas and writing the canvas, with next to no arithmetic; row pointers stepped by the
// stride. `Floor` is built for AVX2 where the CPU has it (as the blend kernel is), `FloorPlain` as
// a plain -O3 loop for the x86-64 baseline (SSE2).
void FloorRows(Byte* __restrict Dest, const Byte* __restrict Source, const Byte* __restrict Alpha,
               std::ptrdiff_t Stride, std::size_t Count, int Rows) {
  for (int r = 0; r < Rows; ++r, Dest += Stride, Source += Stride, Alpha += Stride)
    for (std::size_t i = 0; i < Count; ++i) Dest[i] = Byte(Dest[i] ^ Source[i] ^ Alpha[i]);
}
#if defined(__x86_64__)
__attribute__((target("avx2")))
#endif
void FloorBlockAvx2(Byte* __restrict Dest, const Byte* __restrict Source,
                    const Byte* __restrict Alpha, std::ptrdiff_t Stride, std::size_t Count,
                    int Rows) {
  // The loop is repeated here because the target attribute covers only this function's own code; a
  // call to FloorRows that was not inlined would run baseline code.
  for (int r = 0; r < Rows; ++r, Dest += Stride, Source += Stride, Alpha += Stride)
    for (std::size_t i = 0; i < Count; ++i) Dest[i] = Byte(Dest[i] ^ Source[i] ^ Alpha[i]);
}

using TFloorFn = void (*)(Byte*, const Byte*, const Byte*, std::ptrdiff_t, std::size_t, int);

// The canvas's stride serves all three pictures, which holds only because they have the same size
// and format.
void BM_Floor(benchmark::State& state, TRegion region, TFloorFn fn) {
  TPictures& p = Pictures();
  const TPixelView dest = p.Canvas->Pixels();
  const TPixelView source = p.Source->Pixels();
  const TPixelView alpha = p.Alpha->Pixels();
  for (auto _ : state) {
    fn(dest.Bits, source.Bits, alpha.Bits, dest.Stride, std::size_t(region.Width) * 3,
       region.Height);
    benchmark::ClobberMemory();
  }
  SetPixels(state, region);
}

// Reads the colour map but not the grey one, and leaves the region of the shared canvas equal to
// the source.
void BM_Memcpy(benchmark::State& state, TRegion region) {
  TPictures& p = Pictures();
  for (auto _ : state) {
    for (int r = 0; r < region.Height; ++r)
      std::memcpy(p.Canvas->ScanLine(r), p.Source->ScanLine(r), std::size_t(region.Width) * 3);
    benchmark::ClobberMemory();
  }
  SetPixels(state, region);
}

// Checks, before anything is timed, that BlendMaps gives the reference's bytes on the whole map.
bool BlendMapsIsByteExact() {
  // Uses pictures of its own, with the same seeds, so the check leaves the shared canvas
  // untouched.
  TPictures p;
  std::vector<std::vector<Byte>> expected(kMapHeight);
  for (int y = 0; y < kMapHeight; ++y) {
    // The canvas rows are saved before BlendMaps overwrites them, and the scalar blend then works
    // in place on the copies.
    expected[y].assign(p.Canvas->ScanLine(y), p.Canvas->ScanLine(y) + 3 * kMapWidth);
    detail::BlendRowScalar(expected[y].data(), p.Source->ScanLine(y), p.Alpha->ScanLine(y),
                           3 * kMapWidth);
  }
  BlendMaps(p.Source.get(), 0, 0, kMapWidth, kMapHeight, p.Alpha.get(), 0, 0, p.Canvas->Canvas(), 0,
            0);
  for (int y = 0; y < kMapHeight; ++y)
    if (std::memcmp(expected[y].data(), p.Canvas->ScanLine(y), 3 * kMapWidth) != 0) return false;
  return true;
}

// Finds the name by comparing the block function in use with each listed implementation; "?" means
// none matched.
const char* FastPathName() {
  for (const auto& impl : detail::BlendRowImpls())
    if (impl.Block == detail::BlendBlock()) return impl.Name;
  return "?";
}

// The console report, followed by BlendMaps' throughput relative to pixman for each region.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps one rate per benchmark: the latest single run until a median arrives, and the median
  // from then on. Other aggregates, such as the mean, are skipped here but still printed by the
  // base class.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.counters.count("items_per_second") == 0) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      // The name without the aggregate's suffix, so a median replaces the single runs under the
      // same key.
      const std::string name = run.run_name.function_name;
      if (median || medians_.count(name) == 0)
        rates_[name] = run.counters.at("items_per_second").value;
      if (median) medians_[name] = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nBlendMaps throughput relative to pixman OVER (component alpha):\n");
    for (const TRegion& region : kRegions) {
      const std::string suffix = std::string("/") + region.Name;
      const auto ours = rates_.find("BlendMaps" + suffix);
      const auto theirs = rates_.find("PixmanOverCA" + suffix);
      // Either rate is missing when a filter left the benchmark out or it failed; the region then
      // gets no lines at all, the floor comparisons included.
      if (ours == rates_.end() || theirs == rates_.end()) continue;
      // A ratio of rates, so above 1 BlendMaps is faster: 2.00x means twice as many pixels per
      // second as pixman.
      std::printf("  %-8s %.2fx\n", region.Name, ours->second / theirs->second);
      const auto floor = rates_.find("Floor" + suffix);
      const auto plain = rates_.find("FloorPlain" + suffix);
      if (floor != rates_.end())
        std::printf("  %-8s %.0f %% of the floor loop (AVX2)\n", region.Name,
                    100 * ours->second / floor->second);
      if (plain != rates_.end())
        std::printf("  %-8s %.0f %% of the floor loop (plain -O3, SSE2)\n", region.Name,
                    100 * ours->second / plain->second);
    }
  }

 private:
  std::map<std::string, double> rates_;
  // Only the presence of a key counts; the stored value is not read.
  std::map<std::string, bool> medians_;
};

}  // namespace
}  // namespace lyth

int main(int argc, char** argv) {
  using namespace lyth;
  // Takes the library's own flags out of argv, so whatever is left counts as unrecognized below.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A mismatch ends the program with status 1 before any timing, since the speed of a wrong blend
  // would mean nothing.
  if (!BlendMapsIsByteExact()) {
    std::fprintf(stderr, "BlendMaps does not match the scalar reference\n");
    return 1;
  }
  std::printf("BlendMaps: byte-exact against the scalar reference; fast path %s\n", FastPathName());
  for (const TRegion& region : kRegions) {
    const std::string suffix = std::string("/") + region.Name;
    benchmark::RegisterBenchmark(("BlendMaps" + suffix).c_str(), BM_BlendMaps, region);
    benchmark::RegisterBenchmark(("PixmanOverCA" + suffix).c_str(), BM_PixmanOver, region);
    benchmark::RegisterBenchmark(("Floor" + suffix).c_str(), BM_Floor, region, &FloorBlockAvx2);
    benchmark::RegisterBenchmark(("FloorPlain" + suffix).c_str(), BM_Floor, region, &FloorRows);
    benchmark::RegisterBenchmark(("Memcpy" + suffix).c_str(), BM_Memcpy, region);
    // One case for each listed row function, with its name inside the benchmark's name, so single
    // kernels can be compared with the scalar one registered below.
    for (const auto& impl : detail::BlendRowImpls())
      benchmark::RegisterBenchmark((std::string("BlendRows") + impl.Name + suffix).c_str(),
                                   BM_BlendRows, region, impl.Row);
    benchmark::RegisterBenchmark(("BlendRowsScalar" + suffix).c_str(), BM_BlendRows, region,
                                 &detail::BlendRowScalar);
  }
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
