// Paints every picture of the pack and its demo and writes them as 24-bit BMP files.
//
//   make_pictures ROOT            writes ROOT/lyth/controls/pictures/... and ROOT/demo/pictures/...
//   make_pictures --check ROOT    paints them again and compares with the files under ROOT byte
//                                 for byte (exit 1 on any difference)
//   make_pictures --sheet FILE.png  an enlarged contact sheet: each picture, each alpha map, and
//                                 each pair blended over the paper texture
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lyth/platform/graphics/Png.h"
#include "tools/pictures/BmpFile.h"
#include "tools/pictures/Pictures.h"

namespace fs = std::filesystem;
using lyth::pictures::TPicture;
using lyth::pictures::TPictureKind;

namespace {

int Write(const fs::path& Root, const std::vector<TPicture>& All) {
  for (const TPicture& P : All) {
    const fs::path File = Root / P.Path;
    fs::create_directories(File.parent_path());
    const auto Bytes = lyth::pictures::EncodeBmp24(P.Width, P.Height, P.Bgr);
    std::ofstream Out(File, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
    if (!Out) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", File.c_str());
      return 1;
    }
  }
  return 0;
}

int Check(const fs::path& Root, const std::vector<TPicture>& All) {
  int Bad = 0;
  for (const TPicture& P : All) {
    const fs::path File = Root / P.Path;
    std::ifstream In(File, std::ios::binary);
    const std::vector<char> Have((std::istreambuf_iterator<char>(In)),
                                 std::istreambuf_iterator<char>());
    const auto Want = lyth::pictures::EncodeBmp24(P.Width, P.Height, P.Bgr);
    if (Have.size() != Want.size() ||
        !std::equal(Want.begin(), Want.end(), Have.begin(),
                    [](std::uint8_t A, char B) { return A == static_cast<std::uint8_t>(B); })) {
      std::fprintf(stderr, "make_pictures: %s differs from the generator's output\n", File.c_str());
      ++Bad;
    }
  }
  if (Bad == 0) std::printf("make_pictures: all %zu pictures match\n", All.size());
  return Bad == 0 ? 0 : 1;
}

// ---- contact sheet ---------------------------------------------------------------------------

struct TSheet {
  int Width, Height;
  std::vector<std::uint8_t> Bgr;
  TSheet(int W, int H) : Width(W), Height(H), Bgr(static_cast<std::size_t>(W) * H * 3, 96) {}
  void Put(int X, int Y, std::uint8_t B, std::uint8_t G, std::uint8_t R) {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height) return;
    std::uint8_t* D = &Bgr[(static_cast<std::size_t>(Y) * Width + X) * 3];
    D[0] = B;
    D[1] = G;
    D[2] = R;
  }
  // Pixels (top-down BGR, W x H) enlarged by Zoom at (X, Y).
  void Blit(int X, int Y, int W, int H, const std::vector<std::uint8_t>& Px, int Zoom) {
    for (int y = 0; y < H * Zoom; ++y)
      for (int x = 0; x < W * Zoom; ++x) {
        const std::uint8_t* S = &Px[(static_cast<std::size_t>(y / Zoom) * W + x / Zoom) * 3];
        Put(X + x, Y + y, S[0], S[1], S[2]);
      }
  }
};

// The colour map blended over the texture through the alpha map, as the controls draw it.
std::vector<std::uint8_t> OverTexture(const TPicture& Rgb, const TPicture& Alpha,
                                      const TPicture& Texture) {
  std::vector<std::uint8_t> Out(Rgb.Bgr.size());
  for (int y = 0; y < Rgb.Height; ++y)
    for (int x = 0; x < Rgb.Width; ++x) {
      const std::size_t I = (static_cast<std::size_t>(y) * Rgb.Width + x) * 3;
      const std::size_t T = (static_cast<std::size_t>((y + 20) % Texture.Height) * Texture.Width +
                             (x + 20) % Texture.Width) *
                            3;
      for (int c = 0; c < 3; ++c) {
        const int A = Alpha.Bgr[I + c];
        Out[I + c] =
            static_cast<std::uint8_t>((Rgb.Bgr[I + c] * A + Texture.Bgr[T + c] * (255 - A)) / 255);
      }
    }
  return Out;
}

int Sheet(const std::string& File, const std::vector<TPicture>& Every, const std::string& Filter) {
  std::vector<TPicture> All;
  for (std::size_t i = 0; i < Every.size(); ++i)
    if (Every[i].Path.find(Filter) != std::string::npos || Every[i].Path.ends_with("Texture.bmp")) {
      All.push_back(Every[i]);
      if (Every[i].Kind == TPictureKind::Colour && i + 1 < Every.size()) All.push_back(Every[++i]);
    }
  const TPicture* Texture = nullptr;
  for (const TPicture& P : All)
    if (P.Path.ends_with("Texture.bmp")) Texture = &P;
  const int Zoom = 8, Gap = 8;
  // Rows: a pair shows colour, alpha and blended; an opaque picture shows itself.
  struct TRow {
    std::vector<std::pair<const std::vector<std::uint8_t>*, int>> Cells;  // pixels, zoom
    int W, H;
  };
  std::vector<std::vector<std::uint8_t>> Blended;
  Blended.reserve(All.size());
  std::vector<TRow> Rows;
  for (std::size_t i = 0; i < All.size(); ++i) {
    const TPicture& P = All[i];
    if (P.Kind == TPictureKind::Colour && i + 1 < All.size()) {
      Blended.push_back(OverTexture(P, All[i + 1], *Texture));
      Rows.push_back(
          {{{&P.Bgr, Zoom}, {&All[i + 1].Bgr, Zoom}, {&Blended.back(), Zoom}}, P.Width, P.Height});
      ++i;
    } else {
      const int Z = P.Width > 64 ? 2 : Zoom;
      Rows.push_back({{{&P.Bgr, Z}}, P.Width, P.Height});
    }
  }
  // Palette pictures go three to a row to keep the sheet compact.
  int SheetW = 0, SheetH = Gap;
  for (const TRow& R : Rows) {
    int W = Gap;
    for (const auto& C : R.Cells) W += R.W * C.second + Gap;
    SheetW = std::max(SheetW, W);
    SheetH += R.H * R.Cells.front().second + Gap;
  }
  // the texture tiled 2 x 2 at its own size, to see the seams
  SheetW = std::max(SheetW, Gap + 2 * 128 * 2 + Gap);
  SheetH += 2 * 128 * 2 + Gap;
  TSheet S(SheetW, SheetH);
  int Y = Gap;
  for (const TRow& R : Rows) {
    int X = Gap;
    for (const auto& C : R.Cells) {
      S.Blit(X, Y, R.W, R.H, *C.first, C.second);
      X += R.W * C.second + Gap;
    }
    Y += R.H * R.Cells.front().second + Gap;
  }
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) S.Blit(Gap + i * 256, Y + j * 256, 128, 128, Texture->Bgr, 2);
  lyth::TPixelView View;
  View.Bits = S.Bgr.data();
  View.Width = S.Width;
  View.Height = S.Height;
  View.Stride = static_cast<std::ptrdiff_t>(S.Width) * 3;
  View.PixelBytes = 3;
  lyth::SavePng(View, File);
  return 0;
}

// Sizes, the strongest shadow (alpha below 255 under a black colour) and the mean colour.
int Stats(const std::vector<TPicture>& All) {
  for (std::size_t i = 0; i < All.size(); ++i) {
    const TPicture& P = All[i];
    std::printf("%-48s %3d x %3d", P.Path.c_str(), P.Width, P.Height);
    if (P.Kind == TPictureKind::Colour && i + 1 < All.size()) {
      const TPicture& A = All[i + 1];
      int Shadow = 0, Opaque = 0;
      for (std::size_t k = 0; k < P.Bgr.size(); k += 3) {
        if (A.Bgr[k] == 255) ++Opaque;
        if (P.Bgr[k] == 0 && P.Bgr[k + 1] == 0 && P.Bgr[k + 2] == 0 && A.Bgr[k] < 255)
          Shadow = std::max(Shadow, static_cast<int>(A.Bgr[k]));
      }
      std::printf("  shadow up to %3d, %d opaque pixels", Shadow, Opaque);
      ++i;
    } else if (P.Kind == TPictureKind::Opaque) {
      double S[3] = {0, 0, 0};
      for (std::size_t k = 0; k < P.Bgr.size(); ++k) S[k % 3] += P.Bgr[k];
      const double N = static_cast<double>(P.Width) * P.Height;
      std::printf("  mean R %.1f G %.1f B %.1f", S[2] / N, S[1] / N, S[0] / N);
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<TPicture> All = lyth::pictures::MakeAllPictures();
  if (argc == 2 && argv[1][0] != '-') return Write(argv[1], All);
  if (argc == 3 && std::string(argv[1]) == "--check") return Check(argv[2], All);
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--sheet")
    return Sheet(argv[2], All, argc == 4 ? argv[3] : "");
  if (argc == 2 && std::string(argv[1]) == "--stats") return Stats(All);
  std::fprintf(stderr, "usage: make_pictures ROOT | --check ROOT | --sheet FILE.png\n");
  return 2;
}
