// Loading forms of many controls: does each control cost the same however many there are?
// Generates form texts of 1 000, 5 000 and 20 000 labels, check boxes and textured panels (each
// as the demo writes one of its kind, its pictures named as files) and reads each onto a TForm
// on the headless backend, as a program reads a form file at run time (ReadForm with the
// pictures' rules). The cost of a form is its time above the empty form's, measured in the same
// run; the forms run interleaved, in a new random order each round, and the medians are printed
// with the time per control and the ratio of 20 000 to 1 000 (linear: 20).
//
//   bench_scale [--rounds N] [--sizes A,B,...] [--kinds label,checkbox,panel]
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lyth/controls/LythComponents.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"

namespace lyth {
namespace {

const std::string kPictures = LYTH_PICTURES_DIR;  // the source tree's lyth/controls/pictures
// The panels' tile: the top-left 32 x 32 pixels of the demo's texture, written by Main (20 000
// panels of the demo's 128 x 128 tile would hold 1 GB of texture copies alone).
std::string kTexture;

std::string Label(int i) {
  return "  object L" + std::to_string(i) + ": TLythLabel\n" +
         "    Left = " + std::to_string(16 + i % 200) + "\n    Top = " + std::to_string(i % 300) +
         "\n    Width = 170\n    Height = 32\n    Hint = 'Label " + std::to_string(i) +
         "'\n    Alignment = taLeftJustify\n    AutoSize = True\n"
         "    Caption.AntiAlias = True\n    Caption.Font.Charset = ANSI_CHARSET\n"
         "    Caption.Font.Color = clNavy\n    Caption.Font.Height = -19\n"
         "    Caption.Font.Name = 'Times New Roman'\n    Caption.Font.Style = [fsBold]\n"
         "    Caption.Opacity = 100\n    Caption.Shadow.Blur = 3\n"
         "    Caption.Shadow.Color = clBlack\n    Caption.Shadow.OffsetX = 4\n"
         "    Caption.Shadow.OffsetY = 4\n    Caption.Shadow.Opacity = 75\n"
         "    Caption.Text = 'Label " +
         std::to_string(i) + "'\n    Layout = tlTop\n    ShowHint = True\n  end\n";
}

std::string CheckBox(int i) {
  const auto map = [](const char* property, const char* file) {
    return std::string("    ") + property + ".Data = {@" + kPictures + "/" + file + "}\n";
  };
  return "  object C" + std::to_string(i) + ": TLythCheckBox\n" +
         "    Left = " + std::to_string(16 + i % 200) + "\n    Top = " + std::to_string(i % 300) +
         "\n    Width = 132\n    Height = 28\n    Hint = 'Check box " + std::to_string(i) +
         "'\n    AutoSize = True\n"
         "    Caption.AntiAlias = True\n    Caption.Font.Charset = ANSI_CHARSET\n"
         "    Caption.Font.Color = clWindowText\n    Caption.Font.Height = -16\n"
         "    Caption.Font.Name = 'Times New Roman'\n    Caption.Font.Style = []\n"
         "    Caption.Opacity = 100\n    Caption.Shadow.Blur = 3\n"
         "    Caption.Shadow.Color = clBlack\n    Caption.Shadow.OffsetX = 4\n"
         "    Caption.Shadow.OffsetY = 4\n    Caption.Shadow.Opacity = 75\n"
         "    Caption.Text = 'Check box " +
         std::to_string(i) + "'\n    Checked = False\n" +
         map("CheckedMap.RGBMap", "LYTHCHECKBOXCHECKEDRGB.bmp") +
         map("CheckedMap.AlphaMap", "LYTHCHECKBOXCHECKEDALPHA.bmp") +
         map("UncheckedMap.RGBMap", "LYTHCHECKBOXUNCHECKEDRGB.bmp") +
         map("UncheckedMap.AlphaMap", "LYTHCHECKBOXUNCHECKEDALPHA.bmp") +
         "    ShowHint = True\n  end\n";
}

std::string Panel(int i) {
  return "  object P" + std::to_string(i) + ": TLythPanel\n" +
         "    Left = " + std::to_string(i % 200) + "\n    Top = " + std::to_string(i % 300) +
         "\n    Width = 48\n    Height = 36\n    BevelWidth = 5\n"
         "    Texture.Data = {@" +
         kTexture + "}\n    UseDockManager = True\n  end\n";
}

struct TKind {
  const char* Name;
  std::string (*Object)(int);
};
constexpr TKind kKinds[] = {{"label", &Label}, {"checkbox", &CheckBox}, {"panel", &Panel}};

std::string FormText(const TKind* Kind, int Count) {
  std::string text =
      "object ScaleForm: TForm\n  Left = 0\n  Top = 0\n  ClientWidth = 375\n"
      "  ClientHeight = 344\n  BorderStyle = bsNone\n";
  if (Kind)
    for (int i = 0; i < Count; ++i) text += Kind->Object(i);
  return text + "end\n";
}

struct TCase {
  const TKind* Kind = nullptr;  // nullptr: the empty form
  int Count = 0;
  std::string Text;
  std::vector<double> Ms;
  std::vector<double> HeapMb;
};

// Reads the text onto a new TForm and frees it; the time of the reading alone, in milliseconds.
double LoadOnce(const std::string& Text, double& HeapMb) {
  TComponent* made = FindClass("TForm")->CreateComponent(*Application);
  std::unique_ptr<TComponent> form = Application->RemoveComponent(made);
  TFormPictureRules rules;
  rules.FormFile = "/tmp/scale.lfm";
  rules.OutsideFolder = true;
  TFormReadOptions options;
  options.Pictures = &rules;
  const std::size_t before = mallinfo2().uordblks;
  const auto start = std::chrono::steady_clock::now();
  ReadForm(form.get(), Text, "generated form", options);
  const auto end = std::chrono::steady_clock::now();
  HeapMb = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
  form.reset();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const std::size_t n = V.size();
  return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}

std::vector<std::string> Split(const std::string& S) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t comma = S.find(',', from);
    parts.push_back(S.substr(from, comma - from));
    if (comma == std::string::npos) return parts;
    from = comma + 1;
  }
}

int Main(int argc, char** argv) {
  int rounds = 5;
  std::vector<int> sizes = {1000, 5000, 20000};
  std::vector<const TKind*> kinds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--sizes" && i + 1 < argc) {
      sizes.clear();
      for (const std::string& s : Split(argv[++i])) sizes.push_back(std::atoi(s.c_str()));
    } else if (arg == "--kinds" && i + 1 < argc) {
      for (const std::string& s : Split(argv[++i]))
        for (const TKind& k : kKinds)
          if (s == k.Name) kinds.push_back(&k);
    } else {
      std::fprintf(stderr,
                   "usage: bench_scale [--rounds N] [--sizes A,B,...] [--kinds "
                   "label,checkbox,panel]\n");
      return 2;
    }
  }
  if (kinds.empty())
    for (const TKind& k : kKinds) kinds.push_back(&k);

  auto owned = std::make_unique<THeadlessBackend>();
  SetBackend(std::move(owned));
  Application->Initialize();
  RegisterLythComponents();

  char folder[] = "/tmp/lyth-bench-scale.XXXXXX";
  if (!mkdtemp(folder)) return 2;
  kTexture = std::string(folder) + "/Tile.bmp";
  {
    TBitmap demo, tile;
    demo.LoadFromFile(LYTH_TEXTURE_FILE);
    tile.SetPixelFormat(pf24bit);
    tile.SetSize(32, 32);
    tile.Canvas()->Draw(0, 0, &demo);
    tile.SaveToFile(kTexture);
  }

  std::vector<TCase> cases;
  cases.push_back({nullptr, 0, FormText(nullptr, 0), {}, {}});
  for (const TKind* kind : kinds)
    for (int n : sizes) cases.push_back({kind, n, FormText(kind, n), {}, {}});
  // One unmeasured reading of each kind first: fonts matched, glyphs and files cached.
  for (const TKind* kind : kinds) {
    double heap = 0;
    LoadOnce(FormText(kind, 10), heap);
  }
  std::mt19937 random(std::random_device{}());
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int r = 0; r < rounds; ++r) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) {
      double heap = 0;
      cases[i].Ms.push_back(LoadOnce(cases[i].Text, heap));
      cases[i].HeapMb.push_back(heap);
    }
  }

  const double empty = Median(cases[0].Ms);
  std::printf("Form loading, %d interleaved rounds; medians above the empty form (%.3f ms)\n",
              rounds, empty);
  std::printf("%-9s %7s %11s %12s %11s %10s\n", "kind", "count", "ms", "us each", "KB each",
              "x first");
  std::map<const TKind*, double> first;
  for (const TCase& c : cases) {
    if (!c.Kind) continue;
    const double ms = Median(c.Ms) - empty;
    if (!first.count(c.Kind)) first[c.Kind] = ms;
    std::printf("%-9s %7d %11.2f %12.1f %11.1f %10.2f\n", c.Kind->Name, c.Count, ms,
                1000.0 * ms / c.Count, 1024.0 * Median(c.HeapMb) / c.Count, ms / first[c.Kind]);
  }
  Application->Reset();
  SetBackend(nullptr);
  std::remove(kTexture.c_str());
  rmdir(folder);
  return 0;
}

}  // namespace
}  // namespace lyth

int main(int argc, char** argv) {
  return lyth::Main(argc, argv);
}
