// The checked-in pictures: names, sizes and formats, and the rules of every colour/alpha pair
// (equal sizes, grey alpha, black colour wherever the alpha is 0 and under the shadow).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "lyth/platform/graphics/Graphics.h"

namespace lyth {
namespace {

// Checks bitmap files on disk twice over: first as raw bytes, against the exact header fields and
// file length, then decoded through TBitmap, for the pixel rules. Paths are handed around relative
// to the source directory, and the two functions that open files put kRoot in front. The
// parameterised test runs once for each colour/alpha pair; the other two tests cover pictures that
// have no alpha partner.
const std::string kRoot = LYTH_SOURCE_DIR "/";

// A file that cannot be opened gives an empty vector, which the caller's size check then reports.
// Binary mode and the stream buffer iterators keep every byte, line ends and blanks included.
std::vector<Byte> FileBytes(const std::string& Path) {
  std::ifstream In(kRoot + Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void Load(TBitmap& B, const std::string& Path) {
  B.LoadFromFile(kRoot + Path);
  // A failed ASSERT returns from this helper only; the calling test carries on.
  ASSERT_EQ(B.PixelFormat(), pf24bit) << Path;
}

// A 24-bit file as written: 54 bytes of header, no colour table, bottom-up rows padded to 4.
void ExpectPlain24BitFile(const std::string& Path, int W, int H) {
  const std::vector<Byte> F = FileBytes(Path);
  // Must come before the fixed offsets below are read, the last of them byte 33.
  ASSERT_GE(F.size(), 54u) << Path;
  // Puts a little-endian field together byte by byte, whatever the host's byte order; each byte is
  // widened before its shift so that the top one cannot reach a sign bit.
  auto U32 = [&F](std::size_t At) {
    return std::uint32_t(F[At]) | std::uint32_t(F[At + 1]) << 8 | std::uint32_t(F[At + 2]) << 16 |
           std::uint32_t(F[At + 3]) << 24;
  };
  EXPECT_EQ(F[0], 'B');
  EXPECT_EQ(F[1], 'M');
  EXPECT_EQ(U32(10), 54u) << Path << ": pixels right after the headers";
  EXPECT_EQ(U32(14), 40u) << Path;
  EXPECT_EQ(static_cast<int>(U32(18)), W) << Path;
  // Read as signed: a top-down file stores a negative height and so fails here.
  EXPECT_EQ(static_cast<int>(U32(22)), H) << Path << ": positive height, rows bottom-up";
  EXPECT_EQ(F[28], 24) << Path;
  EXPECT_EQ(U32(30), 0u) << Path << ": uncompressed";
  // Exact, so trailing bytes fail too. A 25 x 25 picture has 75 bytes a row, padded to 76: 54 + 76
  // * 25 = 1954.
  EXPECT_EQ(F.size(), 54u + static_cast<std::size_t>((W * 3 + 3) / 4 * 4) * H) << Path;
}

struct TPairCase {
  std::string Rgb, Alpha;
  int Width, Height;
  // googletest finds this by argument-dependent lookup and prints the colour path for a failing
  // case.
  friend void PrintTo(const TPairCase& c, std::ostream* os) { *os << c.Rgb; }
};

// "LYTHBUTTON", "Exit": the colour picture's file name without folder, "RGB" and extension.
std::string PairName(const testing::TestParamInfo<TPairCase>& info) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
  std::string name = info.param.Rgb.substr(info.param.Rgb.rfind('/') + 1);
  name = name.substr(0, name.rfind('.'));
  // The length check keeps a name that is only the suffix from becoming empty; "MainIcon" has no
  // suffix and passes unchanged.
  if (name.size() > 3 && (name.ends_with("RGB") || name.ends_with("Rgb")))
    name.resize(name.size() - 3);
  return name;
}

class PicturePair : public testing::TestWithParam<TPairCase> {};

TEST_P(PicturePair, EqualSizesGreyAlphaBlackWhereTransparent) {
  const TPairCase& C = GetParam();
  ExpectPlain24BitFile(C.Rgb, C.Width, C.Height);
  ExpectPlain24BitFile(C.Alpha, C.Width, C.Height);
  TBitmap Rgb, Alpha;
  Load(Rgb, C.Rgb);
  Load(Alpha, C.Alpha);
  ASSERT_EQ(Rgb.Width(), C.Width);
  ASSERT_EQ(Rgb.Height(), C.Height);
  ASSERT_EQ(Alpha.Width(), C.Width);
  ASSERT_EQ(Alpha.Height(), C.Height);
  // Counted over the whole picture, so that a bad file gives one failure with a total instead of
  // one per pixel.
  int Opaque = 0, Clear = 0, NotGrey = 0, NotBlack = 0;
  for (int y = 0; y < C.Height; ++y) {
    const Byte* A = Alpha.ScanLine(y);
    const Byte* P = Rgb.ScanLine(y);
    for (int x = 0; x < C.Width; ++x, A += 3, P += 3) {
      if (A[0] != A[1] || A[0] != A[2]) ++NotGrey;
      if (A[0] == 0 && (P[0] | P[1] | P[2]) != 0) ++NotBlack;
      Opaque += A[0] == 255;
      Clear += A[0] == 0;
    }
  }
  EXPECT_EQ(NotGrey, 0) << C.Alpha;
  EXPECT_EQ(NotBlack, 0) << C.Rgb;
  // a figure, and room around it
  EXPECT_GT(Opaque, 0) << C.Alpha;
  EXPECT_GT(Clear, 0) << C.Alpha;
}

const std::string kC = "lyth/controls/pictures/";
const std::string kD = "demo/pictures/";

INSTANTIATE_TEST_SUITE_P(
    All, PicturePair,
    testing::Values(TPairCase{kC + "LYTHBUTTONRGB.bmp", kC + "LYTHBUTTONALPHA.bmp", 56, 27},
                    TPairCase{kC + "LYTHCHECKBOXCHECKEDRGB.bmp",
                              kC + "LYTHCHECKBOXCHECKEDALPHA.bmp", 18, 18},
                    TPairCase{kC + "LYTHCHECKBOXUNCHECKEDRGB.bmp",
                              kC + "LYTHCHECKBOXUNCHECKEDALPHA.bmp", 18, 18},
                    TPairCase{kC + "LYTHRADIOBUTTONCHECKEDRGB.bmp",
                              kC + "LYTHRADIOBUTTONCHECKEDALPHA.bmp", 18, 18},
                    TPairCase{kC + "LYTHRADIOBUTTONUNCHECKEDRGB.bmp",
                              kC + "LYTHRADIOBUTTONUNCHECKEDALPHA.bmp", 18, 18},
                    TPairCase{kD + "ExitRGB.bmp", kD + "ExitAlpha.bmp", 25, 25},
                    TPairCase{kD + "MainIcon.bmp", kD + "MainIconAlpha.bmp", 32, 32}),
    PairName);

TEST(Pictures, PalettePicturesAre24By24) {
  for (const char* Name : {"TLYTHBUTTON", "TLYTHCHECKBOX", "TLYTHHINT", "TLYTHLABEL", "TLYTHPANEL",
                           "TLYTHRADIOBUTTON", "TLYTHTITLEBAR"}) {
    const std::string Path = kC + Name + ".bmp";
    ExpectPlain24BitFile(Path, 24, 24);
    TBitmap B;
    Load(B, Path);
    // opaque on silver: the top left corner is the silver background
    const Byte* Corner = B.ScanLine(0);
    EXPECT_EQ(Corner[0], 0xC0) << Name;
    EXPECT_EQ(Corner[1], 0xC0) << Name;
    EXPECT_EQ(Corner[2], 0xC0) << Name;
  }
}

TEST(Pictures, TextureIsPaleYellowGreen) {
  ExpectPlain24BitFile(kD + "Texture.bmp", 128, 128);
  TBitmap T;
  Load(T, kD + "Texture.bmp");
  double Sum[3] = {0, 0, 0};
  // Rows start at a blue byte, so x % 3 is the channel: 0 blue, 1 green, 2 red.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128 * 3; ++x) Sum[x % 3] += T.ScanLine(y)[x];
  // The mean over 16384 pixels may differ by 3 either way, so red passes from 227 to 233.
  EXPECT_NEAR(Sum[2] / (128 * 128), 230, 3);
  EXPECT_NEAR(Sum[1] / (128 * 128), 229, 3);
  EXPECT_NEAR(Sum[0] / (128 * 128), 152, 3);
}

}  // namespace
}  // namespace lyth
