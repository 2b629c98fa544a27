/// @file
/// Fill and line attributes: the brush and the pen with their styles.
#pragma once

#include "lyth/platform/base/Persistent.h"
#include "lyth/platform/base/Types.h"

namespace lyth {

/// How a brush fills: bsSolid with its colour, bsClear not at all.
enum TBrushStyle { bsSolid, bsClear };

/// The fill of shapes and of the cell behind text; white and solid when new.
class TBrush : public TPersistent {
 public:
  /// Copies colour and style of another brush and raises OnChange; anything else (or nullptr)
  /// raises EPlatformError.
  void Assign(const TPersistent* Source) override;
  /// The fill colour (any TColor; system colours resolve when drawn).
  TColor Color() const { return color_; }
  /// Sets the fill colour; raises OnChange when it changes.
  void SetColor(TColor Value);
  /// Whether the brush fills.
  TBrushStyle Style() const { return style_; }
  /// Sets the style; raises OnChange when it changes.
  void SetStyle(TBrushStyle Value);
  /// Raised after each change, with the brush as sender.
  TNotifyEvent OnChange;

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

/// How a pen draws lines and outlines: psSolid with its colour, psClear not at all.
enum TPenStyle { psSolid, psClear };

/// Lines and the outlines of shapes; black, solid and one pixel wide when new.
class TPen : public TPersistent {
 public:
  /// Copies colour, style and width of another pen and raises OnChange; anything else (or nullptr)
  /// raises EPlatformError.
  void Assign(const TPersistent* Source) override;
  /// The line colour.
  TColor Color() const { return color_; }
  /// Sets the line colour; raises OnChange when it changes.
  void SetColor(TColor Value);
  /// Whether the pen draws.
  TPenStyle Style() const { return style_; }
  /// Sets the style; raises OnChange when it changes.
  void SetStyle(TPenStyle Value);
  /// The line width in pixels (at least 1).
  int Width() const { return width_; }
  /// Sets the width; a value below 1 is 1. Raises OnChange when it changes.
  void SetWidth(int Value);
  /// Raised after each change, with the pen as sender.
  TNotifyEvent OnChange;

 private:
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
  int width_ = 1;
};

}  // namespace lyth
