// Text measuring and drawing with FreeType, fonts matched by fontconfig.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Errors.h"
#include "platform/base/FontStyles.h"
#include "platform/base/PixelView.h"
#include "platform/base/Types.h"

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

// Work counters of the engine, for checking that the caches do their job.
struct TFontEngineStats {
  std::uint64_t Resolutions = 0;    // name + style matched through fontconfig
  std::uint64_t FaceLoads = 0;      // font files opened by FreeType
  std::uint64_t GlyphRenders = 0;   // glyphs loaded and rasterised by FreeType
  std::size_t CachedGlyphs = 0;     // glyph bitmaps held now
  std::size_t GlyphCacheBytes = 0;  // their approximate memory
};

// Text of 8-bit characters (Windows-1252). Glyphs are rendered monochrome: every pixel is either
// the text colour or untouched. Faces and rendered glyphs are cached.
//
// Font names go through the platform's own substitution rules first, then the system's font
// configuration. A name that matches nothing, or only a face without Latin letters, falls back to
// a sans face. Raises EPlatformError when no usable font exists at all.
class TFontEngine {
 public:
  // The program's engine: a part of the platform object (platform/base/Platform.h).
  static TFontEngine& Instance();

  ~TFontEngine();
  TFontEngine(const TFontEngine&) = delete;
  TFontEngine& operator=(const TFontEngine&) = delete;

  // Width: the sum of advances; height: the cell height (ascent + descent).
  TSize Measure(const TFontRequest& Font, std::string_view Text);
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

  TFontEngineStats Stats() const;
  // Upper bound of the glyph cache's memory; the least recently used glyphs are dropped beyond it.
  void SetGlyphCacheLimit(std::size_t Bytes);

 private:
  using TSpanSink = void (*)(void* Context, int Y, int X0, int X1);
  using TRowSink = void (*)(void* Context, int Y, int X0, const std::uint8_t* Coverage, int Count);
  // Calls Sink for each horizontal run of glyph, underline and strike-out pixels inside Clip; with
  // Rows given, glyph rows go to Rows whole instead (coverage 0 or 1 a pixel).
  void Spans(const TFontRequest& Font, std::string_view Text, const TRect& Clip, int X, int Y,
             TSpanSink Sink, void* Context, TRowSink Rows = nullptr);

  TFontEngine();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lyth
