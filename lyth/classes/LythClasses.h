/// @file
/// Unit LythClasses: the alpha objects, persistent sub-objects that own maps and report changes.
#pragma once

#include <memory>
#include <string>

#include "lyth/platform/base/Persistent.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/components/Component.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/raster/LythGraphics.h"

namespace lyth {

/// A translucent picture: a colour bitmap (RGBMap) and its grey map (AlphaMap), both pf24bit,
/// created with the object and never replaced. Any change of either bitmap raises OnChange with
/// the map as sender.
class TLythMap : public TPersistent {
 public:
  /// The owner is what the platform passes to persistent sub-objects; the map keeps no reference.
  explicit TLythMap(TComponent* AOwner = nullptr);
  ~TLythMap() override;

  /// Copies both pictures of another map.
  void Assign(const TPersistent* Source) override;

  /// The colour bitmap, owned by the map; changing it in place raises OnChange.
  TBitmap* RGBMap() const { return rgbMap_.get(); }
  /// The grey coverage bitmap (255 shows the colour, 0 the background), owned by the map.
  TBitmap* AlphaMap() const { return alphaMap_.get(); }
  /// Copies Value into the colour bitmap (Index 0) or the alpha bitmap (Index 1), keeps it
  /// pf24bit and notifies. Nothing happens for a missing Value; Value itself is not changed.
  void SetMap(int Index, const TBitmap* Value);

  /// The drawable size: the common top-left part of both bitmaps.
  Word GetWidth() const;
  /// The drawable height (see GetWidth).
  Word GetHeight() const;

  /// Raises OnChange with the map as sender (Sender, the bitmap that changed, is not passed on).
  void Changed(TObject* Sender);
  /// Blends the picture through its grey map onto Canvas with its top-left corner at (X, Y).
  /// Reads the bitmaps only: no notification.
  void Draw(TCanvas* Canvas, int X, int Y) const;

  /// Raised after every change of either bitmap, with the map as sender.
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TBitmap> rgbMap_;
  std::unique_ptr<TBitmap> alphaMap_;
};

/// The settings of a soft drop shadow. Writers store and call Changed only when the value
/// differs; Changed raises OnChange with the shadow as sender.
class TLythShadow : public TPersistent {
 public:
  TLythShadow() = default;
  ~TLythShadow() override = default;

  /// Copies the five settings of another shadow, notifying once when anything differed.
  void Assign(const TPersistent* Source) override;

  /// How many times the shadow is blurred (3 unless set); 0 is a hard shadow.
  Word Blur() const { return blur_; }
  /// Sets Blur.
  void SetBlur(Word Value);
  /// The shadow's colour (clBlack unless set).
  TColor Color() const { return color_; }
  /// Sets Color.
  void SetColor(TColor Value);
  /// The shadow's distance to the right of the text in pixels, negative to the left (4 unless set).
  int OffsetX() const { return offsetX_; }
  /// Sets OffsetX.
  void SetOffsetX(int Value);
  /// The shadow's distance below the text in pixels, negative above (4 unless set).
  int OffsetY() const { return offsetY_; }
  /// Sets OffsetY.
  void SetOffsetY(int Value);
  /// The shadow's opacity in percent (75 unless set); 0 draws no shadow.
  TOpacity Opacity() const { return opacity_; }
  /// Sets Opacity.
  void SetOpacity(TOpacity Value);

  /// Raises OnChange with the shadow as sender.
  virtual void Changed();

  /// Raised after every change of a setting, with the shadow as sender.
  TNotifyEvent OnChange;

 private:
  Word blur_ = 3;
  TColor color_ = clBlack;
  int offsetX_ = 4;
  int offsetY_ = 4;
  TOpacity opacity_ = 75;
};

/// A line of text with a font, an opacity, optional anti-aliasing and a soft drop shadow, kept as
/// two grey maps rebuilt on every change: the text map (text from (0, 0)) and the shadow map
/// (2 * Blur wider and higher, its text from (Blur, Blur), blurred Blur times). Drawing only blends
/// the font's and the shadow's colours through those maps.
///
/// Settings past what a screen shows: the blur visits only the rows and columns of the shadow map
/// that still hold coverage and ends once all of it has faded to 0 (a shadow blurred 1500 times
/// costs about what one blurred 100 times does; the bytes are those of every pass). A caption
/// whose mask (the text and 2 * Blur a side, doubled when anti-aliased) would pass the platform's
/// largest picture (kMaxBitmapBytes), such as Blur 65535 on any text, raises EInvalidGraphic from
/// the writer that caused the change; the stored value stays, the maps and sizes stay those of
/// the last settings that fitted. Extents past 65535 wrap in GetWidth and GetHeight (16 bits).
/// The refusal comes from Measure, inside Changed and before OnChange: the owning control is not
/// told (it keeps its size and is not repainted for it), and when the change came through the
/// font or the shadow (Font.Height, Shadow.Blur) it is their writer that raises, their new value
/// already stored; UpdateMaps raises the same way. The next change that fits brings all up to date.
class TLythCustomCaption : public TPersistent {
 public:
  /// An empty caption, anti-aliased, fully opaque, in a new font and with a new shadow.
  TLythCustomCaption();
  ~TLythCustomCaption() override;

  /// Whether the text is drawn at twice the size and halved (true unless set).
  bool AntiAlias() const { return antiAlias_; }
  /// Sets AntiAlias and rebuilds when it changes.
  void SetAntiAlias(bool Value);
  /// The caption's font, owned by the caption; a change of it rebuilds the maps.
  TFont* Font() const { return font_.get(); }
  /// Copies Value into the caption's font and rebuilds, even when nothing differed.
  void SetFont(const TFont* Value);
  /// The text's opacity in percent (100 unless set).
  TOpacity Opacity() const { return opacity_; }
  /// Sets Opacity and rebuilds when it changes.
  void SetOpacity(TOpacity Value);
  /// The caption's shadow, owned by the caption; a change of it rebuilds the maps.
  TLythShadow* Shadow() const { return shadow_.get(); }
  /// Copies the settings of Value into the caption's own shadow (which is never replaced).
  void SetShadow(const TLythShadow* Value);
  /// The text, UTF-8.
  const std::string& Text() const { return text_; }
  /// Sets the text (UTF-8) and rebuilds when it changes.
  void SetText(const std::string& Value);

  /// Brings both maps up to date, then raises OnChange with the caption as sender. The sizes are
  /// worked out at once (and a size the platform refuses raises here); the pixels are drawn when
  /// the maps are first read (TextMap, ShadowMap, Draw), and not at all when what they are made of
  /// (text, font name, height and style, anti-aliasing, the two opacities, blur) is what it was.
  virtual void Changed(TObject* Sender);
  /// Rebuilds both maps now, sizes and pixels.
  void UpdateMaps();

  /// The extent of everything drawn: the shadow map plus the absolute shadow offsets.
  Word GetWidth() const;
  /// The height of everything drawn (see GetWidth).
  Word GetHeight() const;
  /// The width of the text map in pixels.
  int GetTextWidth() const { return textSize_.cx; }
  /// The height of the text map in pixels.
  int GetTextHeight() const { return textSize_.cy; }

  /// Shadow, then text, with the text's top-left at (X, Y).
  void Draw(TCanvas* Canvas, int X, int Y) const;
  /// As Draw, moved right and down so that the top-left of whatever is drawn lies at (X, Y).
  void DrawInside(TCanvas* Canvas, int X, int Y) const;

  /// The maps, drawn first if they are pending. Read-only: only the caption writes them (a write
  /// from outside would be overwritten by a pending drawing, or survive a change that keeps them).
  const TBitmap* TextMap() const {
    DrawPendingMaps();
    return textMap_.get();
  }
  /// The shadow's grey map, drawn first if it is pending; owned by the caption (see TextMap).
  const TBitmap* ShadowMap() const {
    DrawPendingMaps();
    return shadowMap_.get();
  }

  /// Raised after every change (Changed), with the caption as sender.
  TNotifyEvent OnChange;

 private:
  /// Everything the maps are made of, and the sizes measured for it.
  struct TMapPlan {
    std::string Text;
    std::string FontName;
    int FontHeight = 0;
    TFontStyles FontStyle;
    bool AntiAlias = false;
    TOpacity Opacity = 0;
    TOpacity ShadowOpacity = 0;
    int Blur = 0;
    TSize Extent;      ///< of the text at drawing size
    TSize TextSize;    ///< of the text map
    TSize ShadowSize;  ///< of the shadow map
    bool SameMaps(const TMapPlan& Other) const;
  };
  /// The plan for the current settings, not yet measured.
  TMapPlan Settings() const;
  /// Measures the text and works out the sizes; raises for a size the platform refuses.
  void Measure(TMapPlan& Plan) const;
  void DrawMaps(const TMapPlan& Plan) const;
  void DrawPendingMaps() const;

  bool antiAlias_ = true;
  std::unique_ptr<TFont> font_;
  TOpacity opacity_ = 100;
  std::unique_ptr<TLythShadow> shadow_;
  std::string text_;
  std::unique_ptr<TBitmap> shadowMap_;
  std::unique_ptr<TBitmap> textMap_;
  /// The sizes of the maps as they are (or will be once drawn).
  TSize textSize_;
  TSize shadowSize_;
  /// What the maps were last planned for; whether their pixels still have to be drawn.
  bool planned_ = false;
  TMapPlan plan_;
  mutable bool pending_ = false;
};

/// The caption that labels, check boxes and radio buttons publish.
class TLythCaption : public TLythCustomCaption {
 public:
  TLythCaption() = default;
};

/// Registers the published properties of the classes of this unit. Any number of calls; the
/// first registers.
void RegisterLythClasses();

}  // namespace lyth
