// Reading and writing the BMP file format.
//
// Read: BITMAPFILEHEADER followed by a BITMAPCOREHEADER (12 bytes), BITMAPINFOHEADER (40) or one
// of its extensions (52, 56, 108, 124 bytes); 1, 4 and 8 bits a pixel with a palette, 24 bits,
// 32 bits (BI_RGB, or BI_BITFIELDS with the standard masks); rows bottom-up or top-down.
// Written: 8 (with a palette), 24 and 32 bits, BI_RGB, bottom-up.
//
// Every length and offset read from the file is checked against the buffer before it is used,
// in 64-bit arithmetic, so no header value can make the decoder read past the end.
#include "lyth/platform/graphics/BmpCodec.h"

#include <cstdint>
#include <cstring>
#include <sstream>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/Types.h"

namespace lyth {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;
// The largest pixel array the codec accepts, decoded or encoded.
constexpr std::uint64_t kMaxPixelBytes = kMaxBitmapBytes;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;
constexpr DWORD BI_ALPHABITFIELDS = 6;

constexpr DWORD kRedMask = 0x00FF0000;
constexpr DWORD kGreenMask = 0x0000FF00;
constexpr DWORD kBlueMask = 0x000000FF;

[[noreturn]] void Fail(const std::string& Source, const std::string& Problem) {
  throw EInvalidGraphic(Source.empty() ? Problem : Source + ": " + Problem);
}

std::uint16_t Get16(const Byte* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const Byte* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
std::int32_t GetS32(const Byte* p) {
  return static_cast<std::int32_t>(Get32(p));
}

void Put16(std::vector<Byte>& out, std::size_t at, std::uint32_t v) {
  out[at] = Byte(v);
  out[at + 1] = Byte(v >> 8);
}
void Put32(std::vector<Byte>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = Byte(v >> (8 * i));
}

std::string CompressionName(DWORD c) {
  switch (c) {
    case BI_RLE8:
      return "RLE8";
    case BI_RLE4:
      return "RLE4";
    case BI_BITFIELDS:
      return "BITFIELDS";
    case BI_JPEG:
      return "JPEG";
    case BI_PNG:
      return "PNG";
    case BI_ALPHABITFIELDS:
      return "ALPHABITFIELDS";
    default:
      return std::to_string(c);
  }
}

std::string Hex(DWORD v) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << v;
  return s.str();
}

// The bytes of a row of a file's pixel array at any depth (1 to 32 bits), padded to 32 bits: the
// rule of the bitmap's rows in memory (RowStrideOf), for the file's depths and 32-bit widths.
std::uint64_t RowBytes(std::uint64_t Width, unsigned Bits) {
  return ((Width * Bits + 31) / 32) * 4;
}

// Whether the padded pixel array of a Width x Height bitmap (each below 2^32) exceeds the limit.
// The pixel count is checked first so that the byte count cannot overflow.
bool TooLarge(std::uint64_t Width, std::uint64_t Height, unsigned Bits) {
  return Width * Height > kMaxPixelBytes || RowBytes(Width, Bits) * Height > kMaxPixelBytes;
}

// What the file and bitmap headers say, checked: a supported header, depth and compression, the
// standard colour masks, and a pixel array within the size limit.
struct TBmpHeader {
  std::int64_t Width = 0, Height = 0;  // Height positive; TopDown tells the row order
  bool TopDown = false;
  bool Core = false;  // BITMAPCOREHEADER: 16-bit sizes, 3-byte palette entries
  unsigned Bits = 0;
  DWORD ClrUsed = 0;
  std::uint32_t OffBits = 0;
  std::uint64_t End = 0;  // where the header (with the colour masks of BI_BITFIELDS) ends
};

TBmpHeader ReadHeader(const Byte* Data, std::size_t Size, const std::string& src) {
  if (Size < 2 || Data[0] != 'B' || Data[1] != 'M')
    Fail(src, "not a bitmap (missing BM signature)");
  if (Size < kFileHeaderSize + 4)
    Fail(src, "truncated file header (" + std::to_string(Size) + " bytes)");

  TBmpHeader hd;
  hd.OffBits = Get32(Data + 10);
  const std::uint32_t headerSize = Get32(Data + 14);
  hd.Core = headerSize == kCoreHeaderSize;
  if (!hd.Core && headerSize != kInfoHeaderSize && headerSize != 52 && headerSize != 56 &&
      headerSize != 108 && headerSize != 124)
    Fail(src, "unsupported bitmap header size " + std::to_string(headerSize));
  if (Size < kFileHeaderSize + headerSize)
    Fail(src, "truncated bitmap header (expected " + std::to_string(headerSize) + " bytes, found " +
                  std::to_string(Size - kFileHeaderSize) + ")");

  const Byte* h = Data + kFileHeaderSize;
  unsigned planes;
  DWORD compression = BI_RGB;
  if (hd.Core) {
    hd.Width = Get16(h + 4);
    hd.Height = Get16(h + 6);
    planes = Get16(h + 8);
    hd.Bits = Get16(h + 10);
  } else {
    hd.Width = GetS32(h + 4);
    hd.Height = GetS32(h + 8);
    planes = Get16(h + 12);
    hd.Bits = Get16(h + 14);
    compression = Get32(h + 16);
    hd.ClrUsed = Get32(h + 32);
  }

  if (planes != 1) Fail(src, "invalid plane count " + std::to_string(planes));
  if (hd.Width < 0) Fail(src, "negative width");
  hd.TopDown = hd.Height < 0;
  if (hd.TopDown) hd.Height = -hd.Height;  // 64-bit: -INT32_MIN is representable

  const unsigned bits = hd.Bits;
  if (compression != BI_RGB && compression != BI_BITFIELDS)
    Fail(src, "unsupported compression " + CompressionName(compression));
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    Fail(src, "unsupported bitmap depth " + std::to_string(bits));
  if (compression == BI_BITFIELDS && bits != 32)
    Fail(src, "unsupported compression BITFIELDS at depth " + std::to_string(bits));

  hd.End = kFileHeaderSize + headerSize;
  if (compression == BI_BITFIELDS) {
    const Byte* masks = h + kInfoHeaderSize;
    if (headerSize == kInfoHeaderSize) {
      hd.End += 12;
      if (Size < hd.End) Fail(src, "truncated bitmap header (missing colour masks)");
    }
    const DWORD r = Get32(masks), g = Get32(masks + 4), b = Get32(masks + 8);
    if (r != kRedMask || g != kGreenMask || b != kBlueMask)
      Fail(src, "unsupported colour masks (red " + Hex(r) + ", green " + Hex(g) + ", blue " +
                    Hex(b) + ")");
  }

  const unsigned outBits = bits <= 8 ? 8 : bits;
  if (hd.Height > INT32_MAX || TooLarge(std::uint64_t(hd.Width), std::uint64_t(hd.Height), outBits))
    Fail(src,
         "bitmap too large (" + std::to_string(hd.Width) + " x " + std::to_string(hd.Height) + ")");
  return hd;
}

// Reads the colour table that follows the header of a palette bitmap into `Palette`; returns where
// it ends (the header's end when there is none).
std::uint64_t ReadPalette(const TBmpHeader& hd, const Byte* Data, std::size_t Size,
                          const std::string& src, std::array<TRGBQuad, 256>& Palette) {
  if (hd.Bits > 8) return hd.End;
  const std::uint32_t maxColors = 1u << hd.Bits;
  const std::uint32_t colors = hd.ClrUsed == 0 ? maxColors : hd.ClrUsed;
  if (colors > maxColors)
    Fail(src, "invalid palette size " + std::to_string(colors) + " for depth " +
                  std::to_string(hd.Bits));
  const unsigned entry = hd.Core ? 3 : 4;
  const std::uint64_t end = hd.End + std::uint64_t(colors) * entry;
  if (end > Size)
    Fail(src, "truncated palette (expected " + std::to_string(colors) + " entries, found " +
                  std::to_string((Size - hd.End) / entry) + ")");
  for (std::uint32_t i = 0; i < colors; ++i) {
    const Byte* e = Data + hd.End + std::uint64_t(i) * entry;
    Palette[i].rgbBlue = e[0];
    Palette[i].rgbGreen = e[1];
    Palette[i].rgbRed = e[2];
  }
  return end;
}

// Checks that the pixel array lies after the palette and inside the file, then copies its rows
// top-down into the TBitmap layout, unpacking 1- and 4-bit pixels to one byte each.
void ReadRows(const TBmpHeader& hd, const Byte* Data, std::size_t Size, std::uint64_t PaletteEnd,
              const std::string& src, TDecodedBmp& out, const TBmpPixels& Pixels) {
  if (hd.OffBits > Size)
    Fail(src, "pixel data offset " + std::to_string(hd.OffBits) + " lies outside the file (" +
                  std::to_string(Size) + " bytes)");
  if (hd.OffBits < PaletteEnd)
    Fail(src, "pixel data offset " + std::to_string(hd.OffBits) +
                  " overlaps the header and palette (which end at " + std::to_string(PaletteEnd) +
                  ")");

  const unsigned bits = hd.Bits;
  const std::uint64_t srcRow = RowBytes(std::uint64_t(hd.Width), bits);
  const std::uint64_t outRow = std::uint64_t(RowStrideOf(out.Width, out.Format));
  const std::uint64_t need = srcRow * std::uint64_t(hd.Height);
  const std::uint64_t have = Size - hd.OffBits;
  if (have < need)
    Fail(src, "truncated bitmap data (expected " + std::to_string(need) +
                  " bytes of pixels, found " + std::to_string(have) + ")");

  if (out.Width == 0 || out.Height == 0) return;

  const std::size_t outBytes = static_cast<std::size_t>(outRow * std::uint64_t(hd.Height));
  Byte* const to = Pixels(outBytes);
  std::memset(to, 0, outBytes);  // the rows' padding
  const Byte* pixels = Data + hd.OffBits;
  for (int y = 0; y < out.Height; ++y) {
    const int fileRow = hd.TopDown ? y : out.Height - 1 - y;
    const Byte* s = pixels + std::uint64_t(fileRow) * srcRow;
    Byte* d = to + std::uint64_t(y) * outRow;
    if (bits >= 8) {
      std::memcpy(d, s, static_cast<std::size_t>(std::uint64_t(hd.Width) * (bits / 8)));
    } else {
      const unsigned perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (int x = 0; x < out.Width; ++x) {
        const unsigned shift = 8 - bits * (unsigned(x) % perByte + 1);
        d[x] = Byte((s[x / perByte] >> shift) & mask);
      }
    }
  }
}

}  // namespace

TDecodedBmp DecodeBmp(const Byte* Data, std::size_t Size, const std::string& SourceName) {
  std::vector<Byte> bits;
  TDecodedBmp out = DecodeBmp(Data, Size, SourceName, [&](std::size_t Bytes) {
    bits.resize(Bytes);
    return bits.data();
  });
  out.Bits = std::move(bits);
  return out;
}

TDecodedBmp DecodeBmp(const Byte* Data, std::size_t Size, const std::string& SourceName,
                      const TBmpPixels& Pixels) {
  if (Data == nullptr) Size = 0;
  const TBmpHeader hd = ReadHeader(Data, Size, SourceName);
  TDecodedBmp out;
  out.Width = static_cast<int>(hd.Width);
  out.Height = static_cast<int>(hd.Height);
  out.Format = hd.Bits <= 8 ? pf8bit : hd.Bits == 24 ? pf24bit : pf32bit;
  const std::uint64_t paletteEnd = ReadPalette(hd, Data, Size, SourceName, out.Palette);
  ReadRows(hd, Data, Size, paletteEnd, SourceName, out, Pixels);
  return out;
}

std::vector<Byte> EncodeBmp(int Width, int Height, TPixelFormat Format,
                            const std::array<TRGBQuad, 256>& Palette, const Byte* Bits) {
  const std::string src = "cannot encode bitmap";
  if (Width < 0) Fail(src, "negative width");
  if (Height < 0) Fail(src, "negative height");
  const unsigned bits = BitsPerPixel(Format);
  if (TooLarge(std::uint64_t(Width), std::uint64_t(Height), bits))
    Fail(src, "bitmap too large (" + std::to_string(Width) + " x " + std::to_string(Height) + ")");
  const std::uint64_t row = RowBytes(std::uint64_t(Width), bits);
  const std::uint64_t pixelBytes = row * std::uint64_t(Height);
  if (pixelBytes > 0 && Bits == nullptr) Fail(src, "no pixel data");

  const std::size_t paletteBytes = Format == pf8bit ? 256 * 4 : 0;
  const std::size_t offBits = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
  const std::size_t fileSize = offBits + static_cast<std::size_t>(pixelBytes);
  std::vector<Byte> out(fileSize, 0);

  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<std::uint32_t>(fileSize));
  Put32(out, 10, static_cast<std::uint32_t>(offBits));
  Put32(out, 14, kInfoHeaderSize);
  Put32(out, 18, static_cast<std::uint32_t>(Width));
  Put32(out, 22, static_cast<std::uint32_t>(Height));  // positive: bottom-up
  Put16(out, 26, 1);
  Put16(out, 28, bits);
  Put32(out, 30, BI_RGB);
  Put32(out, 34, static_cast<std::uint32_t>(pixelBytes));
  Put32(out, 38, 3780);  // 96 pixels an inch
  Put32(out, 42, 3780);
  Put32(out, 46, Format == pf8bit ? 256 : 0);
  Put32(out, 50, 0);

  if (Format == pf8bit) {
    for (std::size_t i = 0; i < 256; ++i) {
      Byte* e = out.data() + kFileHeaderSize + kInfoHeaderSize + i * 4;
      e[0] = Palette[i].rgbBlue;
      e[1] = Palette[i].rgbGreen;
      e[2] = Palette[i].rgbRed;
    }
  }

  const std::size_t used = static_cast<std::size_t>(std::uint64_t(Width) * (bits / 8));
  for (int y = 0; y < Height && used > 0; ++y) {
    const Byte* s = Bits + std::uint64_t(y) * row;
    Byte* d = out.data() + offBits + std::uint64_t(Height - 1 - y) * row;
    std::memcpy(d, s, used);  // the padding stays zero
  }
  return out;
}

}  // namespace lyth
