#include "lyth/platform/graphics/Bitmap.h"

#include <cstring>
#include <limits>
#include <map>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/graphics/BmpCodec.h"
#include "lyth/platform/graphics/FileIo.h"
#include "lyth/platform/graphics/Resources.h"

namespace lyth {

namespace {
const int kModuleAnchor = 0;
}
const HINSTANCE HInstance = &kModuleAnchor;

// ---------------------------------------------------------------------------------------------
// TBitmap

class TBitmap::DC final : public TDeviceContext {
 public:
  explicit DC(TBitmap& owner) : owner_(owner) {}
  TSize Extent() override { return {owner_.width_, owner_.height_}; }
  TPixelView Surface() override {
    if (owner_.format_ == pf8bit) owner_.SetPixelFormat(pf24bit);
    return owner_.Pixels();
  }

 private:
  TBitmap& owner_;
};

namespace {}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

int TBitmap::BytesPerPixel() const {
  return BitsPerPixel(format_) / 8;
}

void TBitmap::Changed() {
  if (OnChange) OnChange(this);
}

namespace {

// The row stride of a bitmap of that size and format; EInvalidGraphic for an impossible size.
std::ptrdiff_t CheckedStride(int width, int height, TPixelFormat format) {
  if (width < 0 || height < 0)
    throw EInvalidGraphic("invalid bitmap size " + std::to_string(width) + " x " +
                          std::to_string(height));
  const std::ptrdiff_t stride = RowStrideOf(width, format);
  if (height > 0 && static_cast<std::size_t>(stride) > kMaxBitmapBytes / height)
    throw EInvalidGraphic("bitmap too large (" + std::to_string(width) + " x " +
                          std::to_string(height) + ")");
  return stride;
}

}  // namespace

namespace {

// Sets a bitmap's share of the budget; the message of a refusal is made only for a refusal.
void SetBitmapCharge(TPixelCharge& Charge, std::size_t Bytes) {
  if (!Charge.TrySet(Bytes)) Charge.Set(Bytes, "a bitmap of " + DescribeBytes(Bytes));
}

}  // namespace

void TBitmap::Charge(std::size_t Bytes) {
  if (chargedToOwner_) return;
  SetBitmapCharge(charge_, Bytes);
}

void TBitmap::SetChargedToOwner(bool Value) {
  if (Value == chargedToOwner_) return;
  if (Value) {
    charge_.Set(0, std::string());
  } else {
    SetBitmapCharge(charge_, PixelBytes());
  }
  chargedToOwner_ = Value;
}

void TBitmap::Reallocate(int width, int height, TPixelFormat format, bool clear) {
  const std::ptrdiff_t stride = CheckedStride(width, height, format);
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  Charge(bytes);  // a refused size leaves the bitmap as it was
  // Pixels shared with another bitmap are left to it: the new ones are made apart.
  if (!bits_ || bits_.use_count() > 1) bits_ = std::make_shared<TPixelData>();
  bits_->resize(bytes);
  if (bytes < bits_->capacity() / 2) bits_->shrink_to_fit();
  if (clear && bytes) std::memset(bits_->data(), 0, bytes);
  width_ = width;
  height_ = height;
  stride_ = stride;
  format_ = format;
}

void TBitmap::SetSize(int Width, int Height) {
  if (Width == width_ && Height == height_) return;
  Reallocate(Width, Height, format_);
  Changed();
}

void TBitmap::Allocate(int Width, int Height) {
  if (Width == width_ && Height == height_) return;
  Reallocate(Width, Height, format_, false);
  Changed();
}

Byte* TBitmap::MutableData() {
  if (bits_ && bits_.use_count() > 1) bits_ = std::make_shared<TPixelData>(*bits_);
  return Data();
}

Byte* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= height_)
    throw EInvalidGraphic("scan line index " + std::to_string(Row) + " out of range");
  return MutableData() + Row * stride_;
}

const Byte* TBitmap::ScanLine(int Row) const {
  if (Row < 0 || Row >= height_)
    throw EInvalidGraphic("scan line index " + std::to_string(Row) + " out of range");
  return Data() + Row * stride_;
}

TPixelView TBitmap::Pixels() {
  if (format_ == pf8bit || PixelBytes() == 0) return {nullptr, width_, height_, stride_, 3};
  return {MutableData(), width_, height_, stride_, BytesPerPixel()};
}

std::array<TRGBQuad, 256>& TBitmap::Palette() {
  if (!palette_) palette_ = std::make_unique<std::array<TRGBQuad, 256>>();
  return *palette_;
}

const std::array<TRGBQuad, 256>& TBitmap::Palette() const {
  if (!palette_) palette_ = std::make_unique<std::array<TRGBQuad, 256>>();
  return *palette_;
}

HDC TBitmap::DeviceContext() {
  if (!dc_) dc_ = std::make_unique<DC>(*this);
  return dc_.get();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(DeviceContext());
  return canvas_.get();
}

void TBitmap::Assign(const TPersistent* Source) {
  auto* b = dynamic_cast<const TBitmap*>(Source);
  if (!b) return TPersistent::Assign(Source);
  if (b == this) return;
  Charge(b->PixelBytes());
  width_ = b->width_;
  height_ = b->height_;
  format_ = b->format_;
  stride_ = b->stride_;
  // Pixels that are shared already are written by none of their holders (each makes a copy of
  // its own first), so this bitmap may share them too. Pixels of Source's own are copied: they
  // may be written through a pointer taken from Source before.
  if (!b->bits_)
    bits_.reset();
  else if (b->bits_.use_count() > 1)
    bits_ = b->bits_;
  else if (bits_ && bits_.use_count() == 1)
    *bits_ = *b->bits_;
  else
    bits_ = std::make_shared<TPixelData>(*b->bits_);
  if (b->palette_)
    Palette() = *b->palette_;
  else
    palette_.reset();
  Changed();
}

namespace {

// A palette for colour pictures that have more than 256 colours: a 6 x 6 x 6 cube and 40 greys.
std::array<TRGBQuad, 256> CubePalette() {
  std::array<TRGBQuad, 256> pal{};
  int i = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) pal[i++] = {Byte(b * 51), Byte(g * 51), Byte(r * 51), 0};
  for (int k = 0; i < 256; ++i, ++k) {
    Byte v = Byte(k * 255 / 39);
    pal[i] = {v, v, v, 0};
  }
  return pal;
}

Byte NearestIndex(const std::array<TRGBQuad, 256>& pal, int count, Byte b, Byte g, Byte r) {
  int best = 0, bestDist = std::numeric_limits<int>::max();
  for (int i = 0; i < count; ++i) {
    int db = pal[i].rgbBlue - b, dg = pal[i].rgbGreen - g, dr = pal[i].rgbRed - r;
    int d = db * db + dg * dg + dr * dr;
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return Byte(best);
}

}  // namespace

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == format_) return;
  // A refused format leaves the bitmap as it was.
  Charge(static_cast<std::size_t>(CheckedStride(width_, height_, Value)) * height_);
  auto old = std::move(bits_);
  const TPixelFormat oldFormat = format_;
  const std::ptrdiff_t oldStride = stride_;
  const int oldBpp = BitsPerPixel(oldFormat) / 8;
  Reallocate(width_, height_, Value);
  if (width_ == 0 || height_ == 0) {
    // No pixels to convert (an empty bitmap may still have one dimension, however large).
  } else if (Value == pf8bit) {
    // Exact palette when the picture has at most 256 colours, else the colour cube.
    std::map<std::uint32_t, Byte> index;
    bool exact = true;
    for (int y = 0; y < height_ && exact; ++y) {
      const Byte* s = old->data() + y * oldStride;
      for (int x = 0; x < width_; ++x, s += oldBpp) {
        std::uint32_t key = s[0] | (s[1] << 8) | (s[2] << 16);
        if (index.count(key)) continue;
        if (index.size() == 256) {
          exact = false;
          break;
        }
        Byte i = Byte(index.size());
        index[key] = i;
      }
    }
    Palette() = {};
    int count = 256;
    if (exact) {
      for (auto& [key, i] : index)
        Palette()[i] = {Byte(key & 0xFF), Byte((key >> 8) & 0xFF), Byte(key >> 16), 0};
      count = static_cast<int>(index.size());
    } else {
      Palette() = CubePalette();
    }
    for (int y = 0; y < height_; ++y) {
      const Byte* s = old->data() + y * oldStride;
      Byte* d = bits_->data() + y * stride_;
      for (int x = 0; x < width_; ++x, s += oldBpp) {
        if (exact)
          d[x] = index[s[0] | (s[1] << 8) | (s[2] << 16)];
        else
          d[x] = NearestIndex(Palette(), count, s[0], s[1], s[2]);
      }
    }
  } else {
    const int newBpp = BytesPerPixel();
    for (int y = 0; y < height_; ++y) {
      const Byte* s = old->data() + y * oldStride;
      Byte* d = bits_->data() + y * stride_;
      for (int x = 0; x < width_; ++x, d += newBpp) {
        if (oldFormat == pf8bit) {
          const TRGBQuad& q = Palette()[s[x]];
          d[0] = q.rgbBlue;
          d[1] = q.rgbGreen;
          d[2] = q.rgbRed;
        } else {
          const Byte* p = s + x * oldBpp;
          d[0] = p[0];
          d[1] = p[1];
          d[2] = p[2];
        }
      }
    }
  }
  Changed();
}

void TBitmap::LoadFromBytes(const Byte* Data, std::size_t Size, const std::string& SourceName) {
  // The rows are decoded straight into pixels of their own, held against the budget beside the
  // old ones until they replace them; a refused or broken picture leaves the bitmap as it was.
  auto bits = std::make_shared<TPixelData>();
  TPixelCharge pending;
  const TDecodedBmp d = DecodeBmp(Data, Size, SourceName, [&](std::size_t Bytes) {
    if (!chargedToOwner_) SetBitmapCharge(pending, Bytes);
    bits->resize(Bytes);
    return bits->data();
  });
  pending.Set(0, std::string());
  Charge(bits->size());  // fits: the pending share was at least the growth
  width_ = d.Width;
  height_ = d.Height;
  format_ = d.Format;
  stride_ = RowStrideOf(d.Width, d.Format);
  bits_ = std::move(bits);
  if (d.Format == pf8bit)
    Palette() = d.Palette;
  else
    palette_.reset();
  Changed();
}

void TBitmap::AssignShared(const TBitmap& Source) {
  if (&Source == this) return;
  // Held against the budget beside the old pixels until they are replaced, as a load is.
  const std::size_t bytes = Source.PixelBytes();
  TPixelCharge pending;
  if (!chargedToOwner_) SetBitmapCharge(pending, bytes);
  pending.Set(0, std::string());
  Charge(bytes);
  width_ = Source.width_;
  height_ = Source.height_;
  format_ = Source.format_;
  stride_ = Source.stride_;
  bits_ = Source.bits_;
  if (Source.palette_)
    Palette() = *Source.palette_;
  else
    palette_.reset();
  Changed();
}

std::vector<Byte> TBitmap::SaveToBytes() const {
  return EncodeBmp(width_, height_, format_, Palette(), Data());
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  std::vector<Byte> data;
  std::string reason;
  if (!ReadWholeFile(FileName, kMaxPictureFileBytes, data, reason))
    throw EInvalidGraphic("cannot read bitmap file \"" + FileName + "\": " + reason);
  LoadFromBytes(data.data(), data.size(), FileName);
}

void TBitmap::SaveToFile(const std::string& FileName) const {
  const std::vector<Byte> data = SaveToBytes();
  std::string reason;
  if (!WriteWholeFile(FileName, data.data(), data.size(), reason))
    throw EInvalidGraphic("cannot write bitmap file \"" + FileName + "\": " + reason);
}

void TBitmap::LoadFromResourceName(HINSTANCE, const std::string& ResName) {
  const TResource& r = RequireResource("BITMAP", ResName);
  // Decoded once; every bitmap loaded from the same bytes reads the same pixels until it writes.
  std::unique_ptr<TBitmap>& decoded = DecodedBitmapOf(r);
  if (!decoded) {
    // Decoded with its share of the budget beside this bitmap's pixels, as this bitmap would
    // decode it, then charged to nobody: each bitmap loaded from it takes its own share.
    auto picture = std::make_unique<TBitmap>();
    picture->LoadFromBytes(r.Data, r.Size, "resource " + ResName);
    picture->SetChargedToOwner(true);
    decoded = std::move(picture);
  }
  AssignShared(*decoded);
}

}  // namespace lyth
