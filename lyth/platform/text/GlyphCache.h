// The glyph cache: glyphs of a face at a pixel size as FreeType loads them, held most recently
// used first within a memory limit. A glyph loaded only to be measured keeps its outline; its
// pixels are made when it is first drawn (text is measured far more often than it is drawn).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lyth/platform/text/FaceMatcher.h"
#include "lyth/platform/text/GlyphOutline.h"

namespace lyth::text {

// A rendered monochrome glyph: one byte a pixel, 1 where the glyph covers it, rows top to bottom.
// A glyph loaded only to be measured keeps its outline instead, until it is first drawn; a glyph
// whose advance was known from an earlier run is not loaded at all until then (Pending), and
// takes the pixels of that run when they are known too.
struct TGlyph {
  int Advance = 0;
  TFace* Face = nullptr;  // what it is loaded from
  unsigned Synth = 0;
  int Ppem = 0;
  FT_UInt Gi = 0;
  bool Pending = false;
  int Left = 0;
  int Top = 0;  // rows from the top row up to the baseline
  int Width = 0;
  int Rows = 0;
  int Pitch = 0;
  std::vector<std::uint8_t> Bits;
  TGlyphOutline Outline;

  // What the next run is to know of it: its advance, place, size and pixels.
  TKnownGlyph Known() const {
    TKnownGlyph k;
    k.Advance = Advance;
    k.Left = Left;
    k.Top = Top;
    k.Width = Width;
    k.Rows = Rows;
    k.Bits = Bits;
    return k;
  }
};

class TGlyphCache {
 public:
  // The glyph Gi of Face at Ppem pixels, with the style Synth synthesised (kSynthBold,
  // kSynthItalic); with its pixels when Drawn, else perhaps only its outline and advance. The
  // reference stays valid until the cache drops the glyph: Glyph, Trim and SetLimit drop the least
  // recently used ones beyond the limit (Glyph never the one it returns).
  // With Known, a glyph not cached whose advance the face knows from an earlier run
  // (TFace::Known) is not loaded: it has only its advance until it is drawn.
  TGlyph& Glyph(TFace& Face, unsigned Synth, int Ppem, FT_UInt Gi, bool Drawn = true,
                bool Known = false);
  // Makes a cached glyph's pixels from its outline, if it has not got them yet. The cache's size
  // follows; nothing is dropped here, so glyphs held for drawing stay.
  void Rasterise(TGlyph& G);
  // Drops least recently used glyphs beyond the limit; the newest always stays.
  void Trim();

  // Upper bound of the glyphs' approximate memory (8 MiB unless set); trims at once.
  void SetLimit(std::size_t Bytes);
  // The glyphs held now and their approximate memory.
  std::size_t Count() const { return lru_.size(); }
  std::size_t Bytes() const { return bytes_; }
  // Glyphs dropped, and glyphs loaded by FreeType, so far.
  std::uint64_t Evictions() const { return evictions_; }
  std::uint64_t Renders() const { return renders_; }

  // Told the advance of every glyph FreeType loads (face, style, size, glyph, advance), and every
  // glyph whose pixels FreeType made.
  std::function<void(const TFace&, unsigned, int, FT_UInt, int)> OnLoaded;
  std::function<void(const TGlyph&)> OnDrawn;

 private:
  static std::size_t CachedBytes(const TGlyph& g);
  TGlyph Rastered(TGlyph g);
  TGlyph Render(TFace& from, unsigned synth, int ppem, FT_UInt gi);

  using TGlyphList = std::list<std::pair<std::uint64_t, TGlyph>>;
  TGlyphList lru_;  // most recently used first
  std::unordered_map<std::uint64_t, TGlyphList::iterator> index_;
  std::size_t bytes_ = 0;
  std::size_t limit_ = std::size_t(8) << 20;
  std::uint64_t evictions_ = 0;
  std::uint64_t renders_ = 0;
};

}  // namespace lyth::text
