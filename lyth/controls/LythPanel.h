/// @file
/// Unit LythPanel: the textured bevel panel, the window background of the pack.
#pragma once

#include <memory>

#include "lyth/platform/framework/CustomPanel.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

/// A container whose face is a tiled texture under a translucent bevel: light on the top and left
/// edges, dark on the bottom and right, each ring further in more transparent. The face is built
/// into buffer_ when the texture, the bevel width or the size changes; a paint only copies it.
///
/// The platform panel's own bevel (raised, width 1) is never drawn but still insets the client
/// area by 1 pixel, so aligned children sit inside it.
///
/// A texture of zero width or height cannot be tiled: the face is then plain clBtnFace under the
/// bevel.
///
/// A bevel wider than the panel keeps the ring arithmetic; rings from max(Width, Height) on would
/// draw nothing and are left out, and the corner smoothing ends at the first round that changes
/// no pixel (every later one would change none either), so BevelWidth 2147483647 costs about what
/// 1000 does.
class TLythPanel : public TCustomPanel {
 public:
  /// A 100 x 75 panel owned by AOwner with a bevel of 3 and an empty texture (a plain face);
  /// registers the class.
  explicit TLythPanel(TComponent* AOwner);
  ~TLythPanel() override;

  /// The number of bevel rings, in pixels. Writing always rebuilds and repaints, even with the
  /// same value; a negative value is stored as 0. (This is the panel's own bevel: the platform
  /// panel's bevel width, which insets the client area, stays 1.)
  int BevelWidth() const { return bevelWidth_; }
  /// Sets BevelWidth (see above).
  void SetBevelWidth(int Value);
  /// The tile. Writing copies Value's picture into the panel's own bitmap (made 24-bit) and
  /// always rebuilds and repaints. Changing the bitmap in place through the getter (as a form
  /// resource's picture data does) is taken up at the next rebuild.
  TBitmap* Texture() const { return texture_.get(); }
  /// Sets the texture (see above); a null Value keeps the picture and only rebuilds.
  void SetTexture(const TBitmap* Value);
  /// The panel shows no text (the platform panel's centred caption is not drawn): the framework's
  /// caption writer would change nothing visible, so it is not offered (through a TControl pointer
  /// it is the framework's).
  template <typename... T>
  void SetCaption(T&&...) = delete;
  /// Not offered either, for the same reason.
  template <typename... T>
  void SetFont(T&&...) = delete;

  /// True (and the new size recorded) when the size differs from the one recorded last.
  bool SizeChanged();
  /// One rectangle outline with the canvas pen: the left column and the top row up to Right - 1
  /// in TopLeftColor, the right column and the bottom row from Left + 1 in BottomRightColor.
  void DrawFrame(TBitmap* Bitmap, int Left, int Top, int Right, int Bottom, TColor TopLeftColor,
                 TColor BottomRightColor);
  /// Rebuilds the cached face at the panel's current size.
  void UpdateBuffer();
  /// Rebuilds first when the size changed since the last paint, then copies the face.
  void Paint() override;

  /// The cached face, Width x Height after every rebuild. A rebuild of the constructor or a
  /// writer is made here, or at the paint, whichever comes first, from the size, bevel and
  /// texture it was asked with.
  TBitmap* Buffer() const;

 protected:
  /// The window's and the cached face's pixels and the pictures the face is worked out on (a
  /// thin bevel's corner squares and bands, a wide bevel's two maps of the panel's size): all
  /// reserved with the size and the bevel width, so that what the budget cannot hold is refused
  /// where it is set rather than at the first paint.
  std::uint64_t SizeCost(int Width, int Height) const override;

 private:
  int lastWidth_ = 100;
  int lastHeight_ = 75;
  int bevelWidth_ = 3;
  std::unique_ptr<TBitmap> texture_;
  std::unique_ptr<TBitmap> buffer_;
  bool painting_ = false;
  // A rebuild asked for and not made yet: what it was asked with.
  struct TPendingFace {
    int Width = 0, Height = 0, Bevel = 0;
    TBitmap Texture;
  };
  std::unique_ptr<TPendingFace> pending_;

  void RequestRebuild();
  void BuildFace(int width, int height, int bevel, const TBitmap& texture);
  void BlendThinBevel(int width, int height, int bevel);
  void BlendWideBevel(int width, int height, int bevel);
};

/// Registers TLythPanel and its published properties (once; further calls do nothing). The
/// constructor calls it; a program that reads forms naming the class calls it before reading.
void RegisterLythPanel();

}  // namespace lyth
