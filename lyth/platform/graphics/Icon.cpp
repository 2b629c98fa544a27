/*
 * Packs a colour bitmap and an optional grey map into one 32-bit word a pixel, rows from the top.
 * Loading from resources decodes the bitmaps and hands them to SetPictures, which brings both to
 * 24 bits, fills a local buffer and only then replaces the members, so an exception on the way
 * leaves the icon as it was. Size and pixels change together, then OnChange runs; the pixel
 * readers rely on that when they index by y * width + x.
 */
#include "lyth/platform/graphics/Icon.h"

#include <string>
#include <utility>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/graphics/Resources.h"

namespace lyth {
namespace {

// A copy in pf24bit: blue, green, red a pixel.
void To24(const TBitmap& Source, TBitmap& Out) {
  Out.Assign(&Source);
  if (Out.PixelFormat() != pf24bit) Out.SetPixelFormat(pf24bit);
}

}  // namespace

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

void TIcon::Assign(const TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  const auto* other = dynamic_cast<const TIcon*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // Returns before the notification, so assigning an icon to itself raises no OnChange.
  if (other == this) return;
  width_ = other->width_;
  height_ = other->height_;
  argb_ = other->argb_;
  if (OnChange) OnChange(this);
}

void TIcon::Clear() {
  width_ = height_ = 0;
  argb_.clear();
  if (OnChange) OnChange(this);
}

void TIcon::SetPictures(const TBitmap& Colours, const TBitmap* AlphaMap) {
  if (AlphaMap && (AlphaMap->Width() != Colours.Width() || AlphaMap->Height() != Colours.Height()))
    throw EInvalidGraphic("icon alpha map is " + std::to_string(AlphaMap->Width()) + " x " +
                          std::to_string(AlphaMap->Height()) + ", its picture " +
                          std::to_string(Colours.Width()) + " x " +
                          std::to_string(Colours.Height()));
  TBitmap colours, alpha;
  To24(Colours, colours);
  if (AlphaMap) To24(*AlphaMap, alpha);
  const int w = colours.Width(), h = colours.Height();
  std::vector<std::uint32_t> argb(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    const Byte* c = colours.ScanLine(y);
    const Byte* a = AlphaMap ? alpha.ScanLine(y) : nullptr;
    for (int x = 0; x < w; ++x, c += 3) {
      // The mean is rounded down: levels 10, 20 and 31 give 61 / 3 = 20.
      const std::uint32_t opacity = a ? (unsigned(a[0]) + a[1] + a[2]) / 3 : 255;
      if (a) a += 3;
      // The bitmap's bytes run blue, green, red, so c[2] is the red one: bytes 1, 2, 3 at opacity
      // 255 pack to 0xFF030201.
      argb[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
          opacity << 24 | std::uint32_t(c[2]) << 16 | std::uint32_t(c[1]) << 8 | c[0];
    }
  }
  const bool empty = argb.empty();  // no pixels: 0 x 0, whichever side was 0
  width_ = empty ? 0 : w;
  height_ = empty ? 0 : h;
  argb_ = std::move(argb);
  if (OnChange) OnChange(this);
}

void TIcon::LoadFromResourceName(HINSTANCE, const std::string& ResName) {
  const TResource& picture = RequireResource("ICON", ResName);
  TBitmap colours;
  colours.LoadFromBytes(picture.Data, picture.Size, "icon resource " + ResName);
  const std::string alphaName = ResName + "_ALPHA";
  // The map is optional, hence a lookup that may return nullptr. Both bitmaps are decoded before
  // SetPictures touches the icon.
  if (const TResource* map = FindResource("ICON", alphaName)) {
    TBitmap alpha;
    alpha.LoadFromBytes(map->Data, map->Size, "icon resource " + alphaName);
    SetPictures(colours, &alpha);
  } else {
    SetPictures(colours, nullptr);
  }
}

TColor TIcon::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return 0;
  const std::uint32_t p = argb_[std::size_t(Y) * std::size_t(width_) + std::size_t(X)];
  return RGB(Byte(p >> 16), Byte(p >> 8), Byte(p));
}

Byte TIcon::Alpha(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return 0;
  return Byte(argb_[std::size_t(Y) * std::size_t(width_) + std::size_t(X)] >> 24);
}

std::vector<std::uint32_t> TIcon::Argb() const {
  return argb_;
}

}  // namespace lyth
