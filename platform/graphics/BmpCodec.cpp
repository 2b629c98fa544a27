// Reading and writing the BMP file format.
//
// Read: BITMAPFILEHEADER followed by a BITMAPCOREHEADER (12 bytes), BITMAPINFOHEADER (40) or one
// of its extensions (52, 56, 108, 124 bytes); 1, 4 and 8 bits a pixel with a palette, 24 bits,
// 32 bits (BI_RGB, or BI_BITFIELDS with the standard masks); rows bottom-up or top-down.
// Written: 8 (with a palette), 24 and 32 bits, BI_RGB, bottom-up.
//
// Every length and offset read from the file is checked against the buffer before it is used,
// in 64-bit arithmetic, so no header value can make the decoder read past the end.
#include "platform/graphics/BmpCodec.h"

#include <cstdint>
#include <cstring>
#include <sstream>

#include "platform/base/Errors.h"
#include "platform/base/Limits.h"
#include "platform/base/Types.h"

namespace lyth {
namespace {

// The bitmap header starts right after the file header, so EncodeBmp gets its offsets by adding
// these up: 14 + 40 = 54 bytes before the palette or the pixels.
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

// Throws in every case, so the code after a check can rely on the checked condition without an
// else.
[[noreturn]] void Fail(const std::string& Source, const std::string& Problem) {
  throw EInvalidGraphic(Source.empty() ? Problem : Source + ": " + Problem);
}

// The Get helpers join single bytes, low byte first, so they work at any alignment and on a host
// of either byte order.
std::uint16_t Get16(const Byte* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const Byte* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
// Info headers store signed sizes; a negative height is how a file says that its rows run
// top-down.
std::int32_t GetS32(const Byte* p) {
  return static_cast<std::int32_t>(Get32(p));
}

// The Put helpers write in place and never grow the vector, so the caller must have sized it
// beforehand.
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

std::uint64_t RowBytes(std::uint64_t Width, unsigned Bits) {
  // Rounds the row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes, of which 3 are padding.
  return ((Width * Bits + 31) / 32) * 4;
}

// Whether the padded pixel array of a Width x Height bitmap (each below 2^32) exceeds the limit.
// The pixel count is checked first so that the byte count cannot overflow.
bool TooLarge(std::uint64_t Width, std::uint64_t Height, unsigned Bits) {
  return Width * Height > kMaxPixelBytes || RowBytes(Width, Bits) * Height > kMaxPixelBytes;
}

}  // namespace

std::ptrdiff_t BmpRowStride(int Width, TPixelFormat Format) {
  // A negative width would turn into a huge unsigned number in the cast below.
  if (Width <= 0) return 0;
  return static_cast<std::ptrdiff_t>(RowBytes(std::uint64_t(Width), BitsPerPixel(Format)));
}

TDecodedBmp DecodeBmp(const Byte* Data, std::size_t Size, const std::string& SourceName) {
  const std::string& src = SourceName;
  // A null buffer counts as an empty one, so the signature check reports it instead of reading
  // through it.
  if (Data == nullptr) Size = 0;
  if (Size < 2 || Data[0] != 'B' || Data[1] != 'M')
    Fail(src, "not a bitmap (missing BM signature)");
  // The 4 extra bytes are the header size field at offset 14, which is read next.
  if (Size < kFileHeaderSize + 4)
    Fail(src, "truncated file header (" + std::to_string(Size) + " bytes)");

  const std::uint32_t offBits = Get32(Data + 10);
  const std::uint32_t headerSize = Get32(Data + 14);
  const bool core = headerSize == kCoreHeaderSize;
  if (!core && headerSize != kInfoHeaderSize && headerSize != 52 && headerSize != 56 &&
      headerSize != 108 && headerSize != 124)
    Fail(src, "unsupported bitmap header size " + std::to_string(headerSize));
  // After this check the fixed fields can be read freely: the last one used, at h + 32, ends at
  // byte 36 of a header of at least 40.
  if (Size < kFileHeaderSize + headerSize)
    Fail(src, "truncated bitmap header (expected " + std::to_string(headerSize) + " bytes, found " +
                  std::to_string(Size - kFileHeaderSize) + ")");

  const Byte* h = Data + kFileHeaderSize;
  std::int64_t width, height;
  unsigned planes, bits;
  DWORD compression = BI_RGB;
  DWORD clrUsed = 0;
  // The old header has unsigned 16-bit sizes, so it can't be top-down; it has no compression or
  // colour count field, and both keep their defaults.
  if (core) {
    width = Get16(h + 4);
    height = Get16(h + 6);
    planes = Get16(h + 8);
    bits = Get16(h + 10);
  } else {
    width = GetS32(h + 4);
    height = GetS32(h + 8);
    planes = Get16(h + 12);
    bits = Get16(h + 14);
    compression = Get32(h + 16);
    clrUsed = Get32(h + 32);
  }

  if (planes != 1) Fail(src, "invalid plane count " + std::to_string(planes));
  if (width < 0) Fail(src, "negative width");
  const bool topDown = height < 0;
  if (topDown) height = -height;  // 64-bit: -INT32_MIN is representable

  if (compression != BI_RGB && compression != BI_BITFIELDS)
    Fail(src, "unsupported compression " + CompressionName(compression));
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    Fail(src, "unsupported bitmap depth " + std::to_string(bits));
  if (compression == BI_BITFIELDS && bits != 32)
    Fail(src, "unsupported compression BITFIELDS at depth " + std::to_string(bits));

  // Where the header (with the masks of a BI_BITFIELDS info header) ends.
  std::uint64_t headerEnd = kFileHeaderSize + headerSize;
  // The masks are at h + 40 either way. With a 40-byte header they are 12 extra bytes behind it,
  // which moves its end from 54 to 66; the longer headers contain them, and the size check above
  // has covered those.
  if (compression == BI_BITFIELDS) {
    const Byte* masks = h + kInfoHeaderSize;
    if (headerSize == kInfoHeaderSize) {
      headerEnd += 12;
      if (Size < headerEnd) Fail(src, "truncated bitmap header (missing colour masks)");
    }
    const DWORD r = Get32(masks), g = Get32(masks + 4), b = Get32(masks + 8);
    // With these masks the bytes of a pixel lie in the order blue, green, red, which lets the rows
    // be copied unchanged below.
    if (r != kRedMask || g != kGreenMask || b != kBlueMask)
      Fail(src, "unsupported colour masks (red " + Hex(r) + ", green " + Hex(g) + ", blue " +
                    Hex(b) + ")");
  }

  // Pixels of 1 and 4 bits are widened to one byte each, so the limit is tested on the decoded
  // size, which can be up to eight times that of the file's pixels.
  const unsigned outBits = bits <= 8 ? 8 : bits;
  // The height test catches 2147483648, the negated smallest 32-bit value, which does not fit an
  // int. TooLarge alone would let it through at width 0, where the product is 0.
  if (height > INT32_MAX || TooLarge(std::uint64_t(width), std::uint64_t(height), outBits))
    Fail(src, "bitmap too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  const std::uint64_t srcRow = RowBytes(std::uint64_t(width), bits);
  const std::uint64_t outRow = RowBytes(std::uint64_t(width), outBits);

  TDecodedBmp out;
  out.Width = static_cast<int>(width);
  out.Height = static_cast<int>(height);
  out.Format = bits <= 8 ? pf8bit : bits == 24 ? pf24bit : pf32bit;

  // The colour table of a palette bitmap follows the header.
  std::uint64_t paletteEnd = headerEnd;
  if (bits <= 8) {
    const std::uint32_t maxColors = 1u << bits;
    // A count of 0 stands for the full table: 16 entries at 4 bits. A larger count than the depth
    // allows is refused, which also keeps the index into Palette below 256.
    const std::uint32_t colors = clrUsed == 0 ? maxColors : clrUsed;
    if (colors > maxColors)
      Fail(src,
           "invalid palette size " + std::to_string(colors) + " for depth " + std::to_string(bits));
    // The old header has three-byte entries; the others have a fourth byte, which is skipped.
    const unsigned entry = core ? 3 : 4;
    paletteEnd = headerEnd + std::uint64_t(colors) * entry;
    if (paletteEnd > Size)
      Fail(src, "truncated palette (expected " + std::to_string(colors) + " entries, found " +
                    std::to_string((Size - headerEnd) / entry) + ")");
    // Entries from `colors` on stay as they were when `out` was created.
    for (std::uint32_t i = 0; i < colors; ++i) {
      const Byte* e = Data + headerEnd + std::uint64_t(i) * entry;
      out.Palette[i].rgbBlue = e[0];
      out.Palette[i].rgbGreen = e[1];
      out.Palette[i].rgbRed = e[2];
    }
  }

  if (offBits > Size)
    Fail(src, "pixel data offset " + std::to_string(offBits) + " lies outside the file (" +
                  std::to_string(Size) + " bytes)");
  // A gap between the table and the pixels is allowed, an overlap is not. At 24 and 32 bits
  // clrUsed is ignored and paletteEnd is simply the end of the header.
  if (offBits < paletteEnd)
    Fail(src, "pixel data offset " + std::to_string(offBits) +
                  " overlaps the header and palette (which end at " + std::to_string(paletteEnd) +
                  ")");

  // Can't overflow: srcRow is at most outRow, and TooLarge has bounded outRow times the height.
  // The last row must be present with its padding.
  const std::uint64_t need = srcRow * std::uint64_t(height);
  const std::uint64_t have = Size - offBits;
  if (have < need)
    Fail(src, "truncated bitmap data (expected " + std::to_string(need) +
                  " bytes of pixels, found " + std::to_string(have) + ")");

  // An empty bitmap is a valid result: it has its size, format and palette, but no Bits. The
  // checks above apply to it as well.
  if (out.Width == 0 || out.Height == 0) return out;

  // Zero filling also sets the padding at the end of the rows, which the loop doesn't write.
  out.Bits.assign(static_cast<std::size_t>(outRow * std::uint64_t(height)), 0);
  const Byte* pixels = Data + offBits;
  for (int y = 0; y < out.Height; ++y) {
    // The result has its top row first. In a bottom-up file of 3 rows, y = 0 therefore reads file
    // row 2.
    const int fileRow = topDown ? y : out.Height - 1 - y;
    const Byte* s = pixels + std::uint64_t(fileRow) * srcRow;
    Byte* d = out.Bits.data() + std::uint64_t(y) * outRow;
    if (bits >= 8) {
      std::memcpy(d, s, static_cast<std::size_t>(std::uint64_t(width) * (bits / 8)));
    } else {
      const unsigned perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (int x = 0; x < out.Width; ++x) {
        // The leftmost pixel is in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0;
        // at 1 bit the shifts run from 7 down to 0 within each byte.
        const unsigned shift = 8 - bits * (unsigned(x) % perByte + 1);
        d[x] = Byte((s[x / perByte] >> shift) & mask);
      }
    }
  }
  return out;
}

// Takes rows in the layout that DecodeBmp returns: top row first, each padded to RowBytes. Palette
// is used for pf8bit only.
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
  // Null is accepted for a bitmap without pixels; the file then ends after the headers and any
  // palette.
  if (pixelBytes > 0 && Bits == nullptr) Fail(src, "no pixel data");

  const std::size_t paletteBytes = Format == pf8bit ? 256 * 4 : 0;
  // The pixels start at 54 without a palette, and at 54 + 1024 = 1078 with one, as the table is
  // written with all 256 entries.
  const std::size_t offBits = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
  const std::size_t fileSize = offBits + static_cast<std::size_t>(pixelBytes);
  // The zeros stand for what is not written below: the reserved fields at 6 to 9, the fourth byte
  // of each palette entry and the row padding.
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
  // At width 0 `used` is 0 and the loop ends at once, so memcpy never gets a null Bits.
  for (int y = 0; y < Height && used > 0; ++y) {
    const Byte* s = Bits + std::uint64_t(y) * row;
    // Turns the rows over: the top row goes to the end of the file, as the positive height
    // announces.
    Byte* d = out.data() + offBits + std::uint64_t(Height - 1 - y) * row;
    std::memcpy(d, s, used);  // the padding stays zero
  }
  return out;
}

}  // namespace lyth
