// The BMP codec: round trips, the header variants it reads, and rejection of bad files with a
// message naming the source and the problem. Every decode of a damaged file runs on a buffer of
// exactly the damaged size, so a read past the end shows under AddressSanitizer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/BmpCodec.h"
#include "lyth/platform/graphics/Graphics.h"
#include "tests/support/ScratchDevice.h"

namespace lyth {
namespace {

using Bytes = std::vector<Byte>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = Byte(v);
  b[at + 1] = Byte(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = Byte(v >> (8 * i));
}

// The fields of a BMP file to build; -1 means "what a well-formed file has".
struct TBmpFields {
  std::uint32_t HeaderSize = 40;
  std::int32_t Width = 3;
  std::int32_t Height = 2;
  std::uint16_t Planes = 1;
  std::uint16_t Bits = 24;
  std::uint32_t Compression = 0;
  std::uint32_t ClrUsed = 0;
  std::int64_t PaletteEntries = -1;
  std::vector<std::uint32_t> Masks;  // after a 40-byte header, inside a larger one
  std::int64_t OffBits = -1;
  std::int64_t PixelBytes = -1;
};

std::uint64_t FileRow(std::int64_t width, unsigned bits) {
  return ((std::uint64_t(width) * bits + 31) / 32) * 4;
}

Byte PixelByte(std::size_t i) {
  return Byte(i * 31 + 7);
}

// Builds a file: headers, masks, palette (entry i = blue i, green 255 - i, red 7 i), pixels.
Bytes Build(const TBmpFields& f) {
  const bool core = f.HeaderSize == 12;
  Bytes b(14 + f.HeaderSize, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 14, f.HeaderSize);
  if (core) {
    Put16(b, 18, std::uint16_t(f.Width));
    Put16(b, 20, std::uint16_t(f.Height));
    Put16(b, 22, f.Planes);
    Put16(b, 24, f.Bits);
  } else {
    Put32(b, 18, std::uint32_t(f.Width));
    Put32(b, 22, std::uint32_t(f.Height));
    Put16(b, 26, f.Planes);
    Put16(b, 28, f.Bits);
    Put32(b, 30, f.Compression);
    Put32(b, 46, f.ClrUsed);
  }
  for (std::size_t i = 0; i < f.Masks.size(); ++i) {
    const std::size_t at = 14 + 40 + 4 * i;
    if (at + 4 > b.size()) b.resize(at + 4, 0);
    Put32(b, at, f.Masks[i]);
  }
  std::int64_t entries = f.PaletteEntries;
  if (entries < 0) entries = f.Bits <= 8 ? (f.ClrUsed ? f.ClrUsed : 1u << f.Bits) : 0;
  for (std::int64_t i = 0; i < entries; ++i) {
    b.push_back(Byte(i));
    b.push_back(Byte(255 - i));
    b.push_back(Byte(7 * i));
    if (!core) b.push_back(0);
  }
  const std::uint64_t off = f.OffBits >= 0 ? std::uint64_t(f.OffBits) : b.size();
  Put32(b, 10, std::uint32_t(off));
  if (off > b.size() && off <= 4096) b.resize(off, 0);  // larger: an offset past the end
  const std::int64_t rows = f.Height < 0 ? -std::int64_t(f.Height) : f.Height;
  const std::size_t pixels =
      f.PixelBytes >= 0 ? std::size_t(f.PixelBytes) : std::size_t(FileRow(f.Width, f.Bits) * rows);
  for (std::size_t i = 0; i < pixels; ++i) b.push_back(PixelByte(i));
  Put32(b, 2, std::uint32_t(b.size()));
  return b;
}

TDecodedBmp Decode(const Bytes& b, const std::string& source = "test.bmp") {
  return DecodeBmp(b.data(), b.size(), source);
}

std::string DecodeError(const Bytes& b, const std::string& source) {
  try {
    Decode(b, source);
  } catch (const EInvalidGraphic& e) {
    return e.what();
  }
  return "(no error)";
}

// Top-down TBitmap-layout pixels with a distinct byte everywhere but the row padding.
Bytes Pattern(int width, int height, TPixelFormat format) {
  const std::ptrdiff_t stride = RowStrideOf(width, format);
  const int used = width * (format == pf8bit ? 1 : format == pf24bit ? 3 : 4);
  Bytes bits(std::size_t(stride * height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < used; ++x) bits[std::size_t(y * stride + x)] = Byte(x * 13 + y * 101 + 1);
  return bits;
}

std::array<TRGBQuad, 256> TestPalette() {
  std::array<TRGBQuad, 256> p{};
  for (int i = 0; i < 256; ++i) p[i] = {Byte(i), Byte(i * 3), Byte(255 - i), 0};
  return p;
}

// Encoding and decoding returns the same pixels for every format and awkward widths.
TEST(BmpCodec, RoundTripsEveryFormatAndWidth) {
  const auto palette = TestPalette();
  for (TPixelFormat format : {pf8bit, pf24bit, pf32bit}) {
    for (int width : {1, 2, 3, 4, 5, 7}) {
      for (int height : {1, 3}) {
        SCOPED_TRACE("format " + std::to_string(format) + ", " + std::to_string(width) + " x " +
                     std::to_string(height));
        const Bytes bits = Pattern(width, height, format);
        const Bytes file = EncodeBmp(width, height, format, palette, bits.data());
        const std::ptrdiff_t stride = RowStrideOf(width, format);
        const std::size_t paletteBytes = format == pf8bit ? 1024 : 0;
        ASSERT_EQ(file.size(), 54 + paletteBytes + std::size_t(stride * height));
        // Stored bottom-up: the file's first row is the picture's last.
        EXPECT_EQ(0, std::memcmp(file.data() + 54 + paletteBytes,
                                 bits.data() + (height - 1) * stride, std::size_t(stride)));

        const TDecodedBmp d = Decode(file);
        EXPECT_EQ(d.Width, width);
        EXPECT_EQ(d.Height, height);
        EXPECT_EQ(d.Format, format);
        EXPECT_EQ(d.Bits, bits);
        if (format == pf8bit) {
          for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(d.Palette[i].rgbBlue, palette[i].rgbBlue);
            EXPECT_EQ(d.Palette[i].rgbGreen, palette[i].rgbGreen);
            EXPECT_EQ(d.Palette[i].rgbRed, palette[i].rgbRed);
          }
        }
      }
    }
  }
}

TEST(BmpCodec, EncodesStandardHeaderFields) {
  const Bytes bits = Pattern(5, 3, pf24bit);
  const Bytes f = EncodeBmp(5, 3, pf24bit, TestPalette(), bits.data());
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | std::uint32_t(f[at + 3]) << 24);
  };
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(u32(2), f.size());  // bfSize
  EXPECT_EQ(u32(10), 54u);      // bfOffBits
  EXPECT_EQ(u32(14), 40u);      // biSize
  EXPECT_EQ(u32(18), 5u);
  EXPECT_EQ(u32(22), 3u);  // positive height: bottom-up
  EXPECT_EQ(f[28], 24);
  EXPECT_EQ(u32(30), 0u);       // BI_RGB
  EXPECT_EQ(u32(34), 16u * 3);  // biSizeImage
  EXPECT_EQ(u32(46), 0u);       // no colour table

  const Bytes p = EncodeBmp(1, 1, pf8bit, TestPalette(), Pattern(1, 1, pf8bit).data());
  EXPECT_EQ(p[10] | p[11] << 8, 54 + 1024);
  EXPECT_EQ(p[46] | p[47] << 8, 256);  // biClrUsed
}

TEST(BmpCodec, EncodeRejectsBadSizes) {
  const auto palette = TestPalette();
  const Byte pixel[4] = {};
  EXPECT_THROW(EncodeBmp(-1, 1, pf24bit, palette, pixel), EInvalidGraphic);
  EXPECT_THROW(EncodeBmp(1, -1, pf24bit, palette, pixel), EInvalidGraphic);
  EXPECT_THROW(EncodeBmp(70000, 70000, pf24bit, palette, pixel), EInvalidGraphic);
  EXPECT_THROW(EncodeBmp(2147483647, 2147483647, pf32bit, palette, pixel), EInvalidGraphic);
  EXPECT_EQ(EncodeBmp(0, 0, pf24bit, palette, nullptr).size(), 54u);
}

// A top-down file (negative height) decodes to the same rows as its bottom-up twin.
TEST(BmpCodec, TopDownAndBottomUpGiveTheSameRows) {
  for (std::uint16_t bits : {8, 24, 32}) {
    SCOPED_TRACE("depth " + std::to_string(bits));
    TBmpFields f;
    f.Width = 5;
    f.Height = 3;
    f.Bits = bits;
    const TDecodedBmp up = Decode(Build(f));
    f.Height = -3;
    const TDecodedBmp down = Decode(Build(f));
    ASSERT_EQ(down.Height, 3);
    const std::size_t row = std::size_t(RowStrideOf(5, up.Format));
    // Both files hold the same bytes in the same order, so rows come out reversed.
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(0, std::memcmp(up.Bits.data() + y * row, down.Bits.data() + (2 - y) * row, row));
    // Top-down row 0 is the file's first row; the padding of the output is zero.
    const std::size_t used = 5 * (bits / 8);
    for (std::size_t i = 0; i < used; ++i) EXPECT_EQ(down.Bits[i], PixelByte(i));
    for (std::size_t i = used; i < row; ++i) EXPECT_EQ(down.Bits[i], 0);
  }
}

TEST(BmpCodec, UnpacksOneAndFourBitPixels) {
  TBmpFields f;
  f.Width = 9;
  f.Height = -1;
  f.Bits = 1;
  f.PixelBytes = 4;  // 0x07, 0x26: bits 00000111 0...
  TDecodedBmp d = Decode(Build(f));
  ASSERT_EQ(d.Format, pf8bit);
  const Byte want1[9] = {0, 0, 0, 0, 0, 1, 1, 1, 0};
  EXPECT_EQ(0, std::memcmp(d.Bits.data(), want1, 9));
  EXPECT_EQ(d.Palette[1].rgbGreen, 254);

  f.Bits = 4;
  f.Width = 3;
  TDecodedBmp d4 = Decode(Build(f));  // 0x07, 0x26
  const Byte want4[3] = {0, 7, 2};
  EXPECT_EQ(0, std::memcmp(d4.Bits.data(), want4, 3));
}

TEST(BmpCodec, ReadsCoreAndExtendedHeaders) {
  TBmpFields core;
  core.HeaderSize = 12;
  core.Bits = 8;
  core.ClrUsed = 0;
  const TDecodedBmp c = Decode(Build(core));
  EXPECT_EQ(c.Width, 3);
  EXPECT_EQ(c.Palette[2].rgbBlue, 2);  // three-byte palette entries
  EXPECT_EQ(c.Palette[2].rgbGreen, 253);
  EXPECT_EQ(c.Palette[2].rgbRed, 14);

  for (std::uint32_t headerSize : {40u, 52u, 56u, 108u, 124u}) {
    SCOPED_TRACE("header " + std::to_string(headerSize));
    TBmpFields f;
    f.HeaderSize = headerSize;
    f.Bits = 32;
    f.Compression = 3;  // BI_BITFIELDS with the standard masks
    f.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    if (headerSize == 40) f.Masks.resize(3);
    const TDecodedBmp d = Decode(Build(f));
    EXPECT_EQ(d.Format, pf32bit);
    EXPECT_EQ(d.Width, 3);
    // Bottom-up: output row 0 is the file's second row.
    EXPECT_EQ(d.Bits[0], PixelByte(12));
  }
}

TEST(BmpCodec, PaletteSizeFollowsClrUsed) {
  TBmpFields f;
  f.Bits = 8;
  f.ClrUsed = 2;
  const TDecodedBmp d = Decode(Build(f));  // pixels start right after two entries
  EXPECT_EQ(d.Palette[1].rgbGreen, 254);
  EXPECT_EQ(d.Palette[2].rgbGreen, 0);
  EXPECT_EQ(d.Bits[0], PixelByte(4));

  f.ClrUsed = 0;  // 0 means all 256
  EXPECT_EQ(Decode(Build(f)).Palette[255].rgbBlue, 255);
}

TEST(BmpCodec, AcceptsEmptyBitmaps) {
  for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{4, 0}}) {
    TBmpFields f;
    f.Width = w;
    f.Height = h;
    const TDecodedBmp d = Decode(Build(f));
    EXPECT_EQ(d.Width, w);
    EXPECT_EQ(d.Height, h);
    EXPECT_TRUE(d.Bits.empty());
  }
}

// Damaged and unsupported files: each is rejected with the source name and the problem.
TEST(BmpCodec, RejectsBadFilesWithClearMessages) {
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  auto with = [](auto change) {
    TBmpFields f;
    change(f);
    return Build(f);
  };
  Bytes validHeaderCut = Build({});
  validHeaderCut.resize(30);
  Bytes maskCut = with([](TBmpFields& f) {
    f.Bits = 32;
    f.Compression = 3;
    f.Width = 0;
  });
  maskCut.resize(54 + 8);

  const Case cases[] = {
      {"empty file", {}, "not a bitmap (missing BM signature)"},
      {"one byte", {'B'}, "not a bitmap (missing BM signature)"},
      {"wrong signature", Bytes{'P', 'K', 3, 4}, "not a bitmap (missing BM signature)"},
      {"file header only", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "truncated file header (14 bytes)"},
      {"info header cut", validHeaderCut, "truncated bitmap header (expected 40 bytes, found 16)"},
      {"unknown header size", with([](TBmpFields& f) { f.HeaderSize = 64; }),
       "unsupported bitmap header size 64"},
      {"two planes", with([](TBmpFields& f) { f.Planes = 2; }), "invalid plane count 2"},
      {"negative width", with([](TBmpFields& f) { f.Width = -3, f.PixelBytes = 0; }),
       "negative width"},
      {"16 bits", with([](TBmpFields& f) { f.Bits = 16; }), "unsupported bitmap depth 16"},
      {"0 bits", with([](TBmpFields& f) { f.Bits = 0; }), "unsupported bitmap depth 0"},
      {"RLE8", with([](TBmpFields& f) { f.Bits = 8, f.Compression = 1; }),
       "unsupported compression RLE8"},
      {"RLE4", with([](TBmpFields& f) { f.Bits = 4, f.Compression = 2; }),
       "unsupported compression RLE4"},
      {"JPEG", with([](TBmpFields& f) { f.Bits = 0, f.Compression = 4; }),
       "unsupported compression JPEG"},
      {"unknown compression", with([](TBmpFields& f) { f.Compression = 99; }),
       "unsupported compression 99"},
      {"bitfields at 24 bits", with([](TBmpFields& f) { f.Compression = 3; }),
       "unsupported compression BITFIELDS at depth 24"},
      {"odd bitfield masks", with([](TBmpFields& f) {
         f.Bits = 32, f.Compression = 3, f.Masks = {0xFF, 0xFF00, 0xFF0000};
       }),
       "unsupported colour masks (red 0xFF, green 0xFF00, blue 0xFF0000)"},
      {"masks cut off", maskCut, "truncated bitmap header (missing colour masks)"},
      {"70000 squared",
       with([](TBmpFields& f) { f.Width = 70000, f.Height = 70000, f.PixelBytes = 0; }),
       "bitmap too large (70000 x 70000)"},
      {"overflowing size", with([](TBmpFields& f) {
         f.Bits = 32, f.Width = 2147483647, f.Height = -2147483647, f.PixelBytes = 0;
       }),
       "bitmap too large (2147483647 x 2147483647)"},
      {"most negative height", with([](TBmpFields& f) {
         f.Width = 1, f.Height = std::int32_t(0x80000000u), f.PixelBytes = 0;
       }),
       "bitmap too large (1 x 2147483648)"},
      {"too many colours",
       with([](TBmpFields& f) { f.Bits = 8, f.ClrUsed = 300, f.PaletteEntries = 0; }),
       "invalid palette size 300 for depth 8"},
      {"too many colours at 4 bits",
       with([](TBmpFields& f) { f.Bits = 4, f.ClrUsed = 20, f.PaletteEntries = 0; }),
       "invalid palette size 20 for depth 4"},
      {"palette cut", with([](TBmpFields& f) {
         f.Bits = 8, f.Width = 2, f.PaletteEntries = 10;  // 2 x 2 at 8 bits: 8 pixel bytes
       }),
       "truncated palette (expected 256 entries, found 12)"},
      {"offset past the end", with([](TBmpFields& f) { f.OffBits = 1000000; }),
       "pixel data offset 1000000 lies outside the file (78 bytes)"},
      {"offset zero", with([](TBmpFields& f) { f.OffBits = 0; }),
       "pixel data offset 0 overlaps the header and palette (which end at 54)"},
      {"offset inside the palette",
       with([](TBmpFields& f) { f.Bits = 8, f.ClrUsed = 4, f.OffBits = 60; }),
       "pixel data offset 60 overlaps the header and palette (which end at 70)"},
      {"offset on the palette's last byte",
       with([](TBmpFields& f) { f.Bits = 8, f.ClrUsed = 4, f.OffBits = 69; }),
       "pixel data offset 69 overlaps the header and palette (which end at 70)"},
      {"offset inside a core palette (three bytes an entry)",
       with([](TBmpFields& f) { f.HeaderSize = 12, f.Bits = 4, f.OffBits = 73; }),
       "pixel data offset 73 overlaps the header and palette (which end at 74)"},
      {"pixels cut", with([](TBmpFields& f) { f.Width = 20, f.Height = 20, f.PixelBytes = 800; }),
       "truncated bitmap data (expected 1200 bytes of pixels, found 800)"},
      {"padding of the last row missing", with([](TBmpFields& f) { f.PixelBytes = 12 + 9; }),
       "truncated bitmap data (expected 24 bytes of pixels, found 21)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeError(c.file, "logo.bmp"), std::string("logo.bmp: ") + c.message) << c.what;
  }
  EXPECT_THROW(DecodeBmp(nullptr, 0, "null.bmp"), EInvalidGraphic);
}

// Every proper prefix of a valid file is rejected, and reading never goes past the prefix.
TEST(BmpCodec, RejectsEveryTruncation) {
  std::vector<Bytes> samples = {
      EncodeBmp(3, 2, pf24bit, TestPalette(), Pattern(3, 2, pf24bit).data()),
      EncodeBmp(5, 2, pf8bit, TestPalette(), Pattern(5, 2, pf8bit).data()),
      EncodeBmp(2, 2, pf32bit, TestPalette(), Pattern(2, 2, pf32bit).data()),
  };
  TBmpFields core;
  core.HeaderSize = 12;
  core.Bits = 4;
  samples.push_back(Build(core));
  TBmpFields v5;
  v5.HeaderSize = 124;
  v5.Bits = 32;
  v5.Compression = 3;
  v5.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  v5.Height = -2;
  samples.push_back(Build(v5));

  for (const Bytes& full : samples) {
    ASSERT_NO_THROW(Decode(full));
    for (std::size_t n = 0; n < full.size(); ++n) {
      const Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(n));
      EXPECT_THROW(Decode(cut), EInvalidGraphic) << "prefix of " << n << " of " << full.size();
    }
  }
}

// Damage to any header byte gives either a consistent bitmap or EInvalidGraphic, nothing else.
TEST(BmpCodec, SurvivesDamagedHeaders) {
  TBmpFields f;
  f.Bits = 8;
  f.ClrUsed = 3;
  const Bytes good = Build(f);
  for (std::size_t at = 0; at < 54; ++at) {
    for (Byte value : {Byte(0x00), Byte(0x01), Byte(0x7F), Byte(0x80), Byte(0xFF)}) {
      Bytes bad = good;
      bad[at] = value;
      try {
        const TDecodedBmp d = Decode(bad);
        EXPECT_EQ(d.Bits.size(), std::size_t(RowStrideOf(d.Width, d.Format) * d.Height))
            << "byte " << at << " = " << int(value);
      } catch (const EInvalidGraphic&) {
      }
    }
  }
}

// Through TBitmap, which loads and saves with the codec.
TEST(BmpThroughBitmap, LoadsAndSavesBytes) {
  const Bytes bits = Pattern(5, 3, pf24bit);
  const Bytes file = EncodeBmp(5, 3, pf24bit, TestPalette(), bits.data());
  TBitmap bmp;
  bmp.LoadFromBytes(file.data(), file.size(), "pattern.bmp");
  ASSERT_EQ(bmp.Width(), 5);
  ASSERT_EQ(bmp.Height(), 3);
  ASSERT_EQ(bmp.PixelFormat(), pf24bit);
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(0, std::memcmp(bmp.ScanLine(y), bits.data() + y * 16, 15)) << "row " << y;
  EXPECT_EQ(bmp.SaveToBytes(), file);
}

TEST(BmpThroughBitmap, BadBytesRaiseNamingTheSource) {
  TBitmap bmp;
  const Bytes junk = {'G', 'I', 'F', '8'};
  try {
    bmp.LoadFromBytes(junk.data(), junk.size(), "picture.gif");
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(std::string(e.what()).find("picture.gif"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("missing BM signature"), std::string::npos) << e.what();
  }
}

// Files that cannot be read raise the graphics error with the path and the reason (a folder let
// the stream library's own exception escape).
TEST(BmpThroughBitmap, UnreadableFilesRaiseNamingThePathAndTheReason) {
  std::string dir = ::testing::TempDir() + "lyth_bmp_XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string missing = dir + "/missing.bmp", locked = dir + "/locked.bmp",
                    huge = dir + "/huge.bmp";
  TBitmap small;
  small.SetSize(2, 2);
  small.SaveToFile(locked);
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  {
    // Sparse: as long as the limit allows and one byte more, without taking the space.
    std::FILE* f = std::fopen(huge.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(f), off_t(kMaxPictureFileBytes) + 1), 0);
    std::fclose(f);
  }
  const struct {
    std::string path, reason;
  } cases[] = {
      {dir, "Is a directory"},
      {missing, "No such file or directory"},
      {locked, "Permission denied"},
      {locked + "/inside.bmp", "Not a directory"},
      {huge, "file too large (more than " + std::to_string(kMaxPictureFileBytes) + " bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.path == locked && ::geteuid() == 0) continue;  // root reads it anyway
    TBitmap bmp;
    try {
      bmp.LoadFromFile(c.path);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read bitmap file \"" + c.path + "\": " + c.reason);
    }
    EXPECT_TRUE(bmp.Empty());
  }
  std::filesystem::remove_all(dir);
}

// A pipe has no size to check first: reading it stops once it has given more than the limit, with
// the same reason as a file too large, rather than reading on without end; exactly the limit is
// read whole (and then found not to be a bitmap). The pipe is fed zeros by a writer of its own.
TEST(BmpThroughBitmap, APipeIsReadNoFurtherThanTheLimit) {
  std::string dir = ::testing::TempDir() + "lyth_bmp_XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string fifo = dir + "/zeros.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::size_t bytes;
    std::string message;
  } cases[] = {
      {kMaxPictureFileBytes, fifo + ": not a bitmap (missing BM signature)"},
      {kMaxPictureFileBytes + 1, "cannot read bitmap file \"" + fifo +
                                     "\": file too large (more than " +
                                     std::to_string(kMaxPictureFileBytes) + " bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
    // A reader of our own holds the pipe open from before the writer starts until the bitmap's
    // reader is done: the writer's open does not wait, and the bitmap's reader finds it writing.
    const int keeper = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(keeper, 0);
    // The writer stops when every byte is written or when nobody reads any more.
    std::thread writer([&] {
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      static const Byte zeros[1 << 16] = {};
      for (std::size_t left = c.bytes; left > 0;) {
        const ssize_t n = ::write(fd, zeros, std::min(left, sizeof zeros));
        if (n <= 0) break;
        left -= std::size_t(n);
      }
      ::close(fd);
    });
    pollfd ready{keeper, POLLIN, 0};
    const bool writing = ::poll(&ready, 1, 10000) == 1;
    TBitmap bmp;
    std::string message = "(no error)";
    try {
      if (writing) bmp.LoadFromFile(fifo);
    } catch (const EInvalidGraphic& e) {
      message = e.what();
    }
    ::close(keeper);
    writer.join();
    ASSERT_TRUE(writing);
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(bmp.Empty());
  }
  std::filesystem::remove_all(dir);
}

// An error that only shows when the data reaches the device is reported (the old stream write
// reported success and the data was lost).
TEST(BmpThroughBitmap, SaveReportsWhatOnlyTheDeviceRefuses) {
  std::string dir = ::testing::TempDir() + "lyth_bmp_XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string full = test::ScratchDevice(dir, "/dev/full");
  if (full.empty()) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "no device that refuses writes";
  }
  TBitmap bmp;
  bmp.SetSize(2, 2);
  try {
    bmp.SaveToFile(full);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot write bitmap file \"" + full + "\": No space left on device");
  }
  struct stat st {};
  EXPECT_EQ(::stat(full.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  std::filesystem::remove_all(dir);
}

// A conversion whose pixels would pass the limit is refused before the old pixels are given up
// (the bitmap kept its size with no pixels behind it).
TEST(BmpThroughBitmap, AFormatPastTheLimitLeavesTheBitmapAsItWas) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf8bit);
  bmp.SetSize(16384, 6000);  // 96 MiB of indices, 288 MiB as 24-bit pixels
  bmp.ScanLine(5999)[16383] = 7;
  try {
    bmp.SetPixelFormat(pf24bit);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(std::string(e.what()), "bitmap too large (16384 x 6000)");
  }
  EXPECT_EQ(bmp.PixelFormat(), pf8bit);
  EXPECT_EQ(bmp.Width(), 16384);
  EXPECT_EQ(bmp.ScanLine(5999)[16383], 7);
}

}  // namespace
}  // namespace lyth
