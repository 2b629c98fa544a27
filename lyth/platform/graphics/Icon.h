/// @file
/// Icons: a picture with its own transparency, as a program and its windows show in the desktop's
/// task bar, window list and title bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lyth/platform/base/Persistent.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Bitmap.h"

namespace lyth {

/// A colour picture and its alpha map, of one size. A new icon is empty (0 x 0).
///
/// An icon resource is a pair of ICON resources holding BMP files: NAME, the colours, and
/// NAME_ALPHA, a grey map of the same size whose level is each pixel's opacity (255 opaque,
/// 0 transparent). Without NAME_ALPHA the icon is opaque.
class TIcon : public TPersistent {
 public:
  /// An empty icon.
  TIcon();
  ~TIcon() override;

  /// Copies another icon; nullptr empties this one.
  void Assign(const TPersistent* Source) override;

  /// True when the icon has no pixel.
  bool Empty() const { return width_ == 0 || height_ == 0; }
  /// The width in pixels.
  int Width() const { return width_; }
  /// The height in pixels.
  int Height() const { return height_; }
  /// Empties the icon; raises OnChange.
  void Clear();

  /// Takes the colours (any pixel format) and the grey alpha map (nullptr: opaque; a grey
  /// pixel's level is its mean of red, green and blue). A map of another size than the
  /// colours raises EInvalidGraphic and leaves the icon as it was.
  void SetPictures(const TBitmap& Colours, const TBitmap* AlphaMap);
  /// Reads the icon resource ResName (see above). EResNotFound when the program has no ICON
  /// resource of that name; EInvalidGraphic for bad data. Either leaves the icon as it was.
  void LoadFromResourceName(HINSTANCE Instance, const std::string& ResName);

  /// The colour (0x00BBGGRR) and the opacity of pixel (X, Y); 0 outside the icon.
  TColor Pixel(int X, int Y) const;
  /// The opacity of pixel (X, Y), 255 opaque; 0 outside the icon.
  Byte Alpha(int X, int Y) const;
  /// Every pixel as 0xAARRGGBB, row after row from the top: the usual layout of window-system
  /// icons.
  std::vector<std::uint32_t> Argb() const;

  /// Raised after each change, with the icon as sender.
  TNotifyEvent OnChange;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> argb_;
};

}  // namespace lyth
