// Text measuring and drawing with FreeType, fonts matched by fontconfig.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/FontStyles.h"
#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"

namespace lyth {

struct TFontRequest {
  std::string Name;
  int Height = -11;  // < 0: em height in pixels; > 0: cell height; 0: default size
  TFontStyles Style;
  friend bool operator==(const TFontRequest&, const TFontRequest&) = default;
};

// Pixel metrics of a resolved font. The cell is Ascent + Descent high; the baseline lies Ascent
// pixels below the cell's top.
struct TFontMetrics {
  int EmPixels = 0;
  int Ascent = 0;
  int Descent = 0;
  int CellHeight() const { return Ascent + Descent; }
};

// A glyph of a laid-out text: the face it comes from ("Family Style"), its index there (0 is the
// face's missing-glyph box), the character it shows (counted from the text's start; the first
// one of a cluster), and its pen position from the text's start on the baseline.
struct TLaidGlyph {
  std::string Face;
  unsigned Glyph = 0;
  std::size_t Character = 0;
  int X = 0;
  int Y = 0;
};

// Work counters of the engine, for checking that the caches do their job.
struct TFontEngineStats {
  std::uint64_t Resolutions = 0;    // name + style matched through fontconfig
  std::uint64_t FaceLoads = 0;      // font files opened by FreeType
  std::uint64_t GlyphRenders = 0;   // glyphs loaded and rasterised by FreeType
  std::size_t CachedGlyphs = 0;     // glyph bitmaps held now
  std::size_t GlyphCacheBytes = 0;  // their approximate memory
  std::uint64_t FallbackSorts = 0;  // fontconfig sorts for characters a face lacks
  std::uint64_t ShapedTexts = 0;    // texts laid out by shaping (not a character at a time)
};

// Text is UTF-8; an ill-formed sequence is drawn as U+FFFD. Latin, Greek, Cyrillic and the common
// symbols are laid out a character at a time; other scripts are shaped (HarfBuzz) and mixed
// directions ordered by the bidirectional algorithm (FriBidi). A character the face lacks is drawn
// from the best face fontconfig sorts for it; only when no face has it, the missing-glyph box of
// the font's own face is drawn. The cell (ascent, descent) is always the font's own face's.
// Glyphs are rendered monochrome: every pixel is either the text colour or untouched. Faces and
// rendered glyphs are cached.
//
// Font names go through the platform's own substitution rules first, then the system's font
// configuration. A name that matches nothing, or only a face without Latin letters, falls back to
// a sans face. Raises EPlatformError when no usable font exists at all.
class TFontEngine {
 public:
  // The program's engine: a part of the platform object (lyth/platform/base/Platform.h).
  static TFontEngine& Instance();

  ~TFontEngine();
  TFontEngine(const TFontEngine&) = delete;
  TFontEngine& operator=(const TFontEngine&) = delete;

  // Width: the sum of advances; height: the cell height (ascent + descent).
  TSize Measure(const TFontRequest& Font, std::string_view Text);
  // Measure's size, for text that is drawn later if at all (a caption measured at every font
  // setting while a form is read): a glyph whose advance the engine knows from an earlier run
  // (the cache file of font matches) is not loaded until it is drawn.
  TSize Extent(const TFontRequest& Font, std::string_view Text);
  // Draws the glyph pixels of Text with the cell's top-left at (X, Y) in view coordinates, only
  // inside Clip (view coordinates), in Rgb (0x00BBGGRR). Underline and strike-out are drawn.
  void Draw(const TFontRequest& Font, std::string_view Text, const TPixelView& Dest,
            const TRect& Clip, int X, int Y, TColor Rgb);
  // Sets to Value the bytes of a one-byte-a-pixel plane where Draw would put glyph pixels, only
  // inside Clip (plane coordinates, which the caller keeps inside the plane).
  void DrawMask(const TFontRequest& Font, std::string_view Text, std::uint8_t* Bits,
                std::ptrdiff_t Stride, const TRect& Clip, int X, int Y, std::uint8_t Value);
  // "Family Style" of the face a request resolves to, and whether it has Latin letters.
  std::string FaceName(const TFontRequest& Font);
  bool HasLatinLetters(const TFontRequest& Font);
  TFontMetrics Metrics(const TFontRequest& Font);
  // The glyphs Draw draws for Text, left to right.
  std::vector<TLaidGlyph> Layout(const TFontRequest& Font, std::string_view Text);

  // Names and styles the program is about to ask for, in the order it will (the fonts of a form
  // about to be read): matched on the engine's own thread meanwhile, so that a request for one
  // of them finds the answer ready. The engine starts fontconfig on that thread when it is made.
  void Expect(const std::vector<std::pair<std::string, TFontStyles>>& Fonts);

  TFontEngineStats Stats() const;
  // Upper bound of the glyph cache's memory; the least recently used glyphs are dropped beyond it.
  void SetGlyphCacheLimit(std::size_t Bytes);

 private:
  TFontEngine();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lyth
