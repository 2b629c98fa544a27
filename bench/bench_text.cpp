// Text layout and caption rebuilds for a mixed-script caption ("Größe → 日本語 العربية हिन्दी":
// fallback faces, HarfBuzz shaping, a right-to-left run) beside the demo's Latin title caption, in
// the title's font (Times New Roman, -35, bold italic underline, anti-aliased, blur 3).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/text/FontEngine.h"

namespace lyth {
namespace {

const std::string kLatin = "Here is the Lyth Pack";
const std::string kMixed =
    "Gr\u00F6\u00DFe \u2192 \u65E5\u672C\u8A9E \u0627\u0644\u0639\u0631\u0628\u064A\u0629 "
    "\u0939\u093F\u0928\u094D\u0926\u0940";

std::unique_ptr<TLythCaption> Caption(const std::string& text) {
  auto c = std::make_unique<TLythCaption>();
  c->Font()->SetColor(clNavy);
  c->Font()->SetHeight(-35);
  c->Font()->SetName("Times New Roman");
  c->Font()->SetStyle({fsBold, fsItalic, fsUnderline});
  c->SetAntiAlias(true);
  c->Shadow()->SetBlur(3);
  c->Shadow()->SetOffsetX(5);
  c->Shadow()->SetOffsetY(5);
  c->Shadow()->SetOpacity(75);
  c->SetText(text);
  return c;
}

const std::string& TextOf(const benchmark::State& state) {
  return state.range(0) ? kMixed : kLatin;
}

// A warm rebuild of the caption's maps (faces, fallback faces and glyphs cached).
void BM_UpdateMaps(benchmark::State& state) {
  auto c = Caption(TextOf(state));
  for (auto _ : state) {
    c->UpdateMaps();
    benchmark::DoNotOptimize(c->TextMap()->ScanLine(0));
  }
  state.SetLabel(state.range(0) ? "mixed scripts" : "Latin");
}
BENCHMARK(BM_UpdateMaps)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Measuring the text at the caption's drawing size: the layout alone (for the mixed text:
// decoding, fallback, bidirectional levels and shaping). Two texts take turns, so that the
// engine's last shaped text is never the one asked for.
void BM_Measure(benchmark::State& state) {
  const TFontRequest font{"Times New Roman", -70, {fsBold, fsItalic, fsUnderline}};
  const std::string texts[] = {TextOf(state), TextOf(state) + "!"};
  TFontEngine& engine = TFontEngine::Instance();
  int turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine.Measure(font, texts[turn ^= 1]));
  state.SetLabel(state.range(0) ? "mixed scripts" : "Latin");
}
BENCHMARK(BM_Measure)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lyth

BENCHMARK_MAIN();
