// A loaded glyph's outline kept until the glyph is drawn. Text is measured far more often than it
// is drawn (a caption is measured at every font setting while a form loads), and measuring needs
// only the advance; so the outline is copied when the glyph is loaded and turned into pixels only
// when the glyph is first drawn.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lyth::text {

// Monochrome pixels of a glyph: one byte a pixel, 1 where the glyph covers it, rows top to bottom
// (Width bytes a row), the top-left pixel Left right of the pen and Top rows above the baseline.
struct TMonoPixels {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Rows = 0;
  std::vector<std::uint8_t> Bits;
};

class TGlyphOutline {
 public:
  // Copies the outline of the glyph loaded in Slot, as it is then (after any emboldening or
  // slanting). False, and nothing kept, when FreeType cannot copy it.
  bool Take(FT_GlyphSlot Slot);
  bool Empty() const { return !glyph_; }
  // Approximate memory of the copy.
  std::size_t Bytes() const;
  // The outline rasterised monochrome, as FT_Render_Glyph renders the slot it was taken from; the
  // copy is given up. Empty pixels when there is nothing to draw or FreeType fails.
  TMonoPixels Raster();

 private:
  struct TDone {
    void operator()(FT_Glyph Glyph) const { FT_Done_Glyph(Glyph); }
  };
  std::unique_ptr<FT_GlyphRec, TDone> glyph_;
};

}  // namespace lyth::text
