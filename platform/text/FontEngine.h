// Text measuring and drawing with FreeType, fonts matched by fontconfig.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/PixelView.h"
#include "platform/graphics/Types.h"

namespace lyth {

struct TFontRequest {
  std::string Name;
  int Height = -11;  // < 0: em height in pixels; > 0: cell height; 0: default size
  TFontStyles Style;
  friend bool operator==(const TFontRequest&, const TFontRequest&) = default;
};

// Text of 8-bit characters (Windows-1252). Glyphs are rendered monochrome: every pixel is either
// the text colour or untouched. Faces and rendered glyphs are cached.
class TFontEngine {
 public:
  static TFontEngine& Instance();

  // Width: the sum of advances; height: the cell height (ascent + descent).
  TSize Measure(const TFontRequest& Font, std::string_view Text);
  // Draws the glyph pixels of Text with the cell's top-left at (X, Y) in view coordinates, only
  // inside Clip (view coordinates), in Rgb (0x00BBGGRR). Underline and strike-out are drawn.
  void Draw(const TFontRequest& Font, std::string_view Text, const TPixelView& Dest,
            const TRect& Clip, int X, int Y, TColor Rgb);
  // "Family Style" of the face a request resolves to, and whether it has Latin letters.
  std::string FaceName(const TFontRequest& Font);
  bool HasLatinLetters(const TFontRequest& Font);

 private:
  TFontEngine();
  ~TFontEngine();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lyth
