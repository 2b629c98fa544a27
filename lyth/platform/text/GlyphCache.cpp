/*
 * Keeps glyphs in a list ordered by last use, with a hash index from a packed key to the list
 * node. A glyph enters with pixels, with just an outline, or with just an advance known
 * beforehand; Rasterise gives the latter two their pixels when they are drawn. bytes_ follows
 * these changes, and Trim relies on it to drop glyphs from the list's end.
 */
#include "lyth/platform/text/GlyphCache.h"

#include FT_SYNTHESIS_H

#include <utility>

namespace lyth::text {

namespace {

constexpr std::size_t kGlyphOverheadBytes = 96;  // list node, index entry, bookkeeping

}  // namespace

TGlyph& TGlyphCache::Glyph(TFace& Face, unsigned Synth, int Ppem, FT_UInt Gi, bool Drawn,
                           bool Known) {
  // Bits 0-15 hold the glyph index, 16-31 the size, 32-33 the style and the rest the face id: face
  // 1, plain, 16 pixels, glyph 36 gives 0x400100024. Ppem has to stay below 65536 and Synth below
  // 4, or keys collide.
  std::uint64_t key = (std::uint64_t(Face.Id) << 34) | (std::uint64_t(Synth) << 32) |
                      (std::uint64_t(Ppem) << 16) | std::uint64_t(Gi & 0xFFFF);
  if (auto it = index_.find(key); it != index_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second);
    TGlyph& g = it->second->second;
    if (Drawn && (g.Pending || !g.Outline.Empty())) {
      Rasterise(g);
      Trim();
    }
    return g;
  }
  TGlyph g;
  const auto known = Known && !Drawn && !Face.Known.empty()
                         ? Face.Known.find(TMatchCache::AdvanceKey(Synth, Ppem, Gi))
                         : Face.Known.end();
  if (known != Face.Known.end()) {
    g.Advance = known->second.Advance;
    g.Face = &Face;
    g.Synth = Synth;
    g.Ppem = Ppem;
    g.Gi = Gi;
    g.Pending = true;
  } else {
    g = Render(Face, Synth, Ppem, Gi);
    if (Drawn) g = Rastered(std::move(g));
  }
  // Measured before the move below empties g.
  std::size_t bytes = CachedBytes(g);
  lru_.emplace_front(key, std::move(g));
  index_.emplace(key, lru_.begin());
  bytes_ += bytes;
  Trim();
  return lru_.front().second;
}

std::size_t TGlyphCache::CachedBytes(const TGlyph& g) {
  return g.Bits.size() + g.Outline.Bytes() + kGlyphOverheadBytes;
}

// The old size is taken off before the glyph changes and the new one added after, because Trim
// later subtracts whatever CachedBytes gives then.
void TGlyphCache::Rasterise(TGlyph& G) {
  if (G.Pending) {
    bytes_ -= CachedBytes(G);
    const auto known = G.Face->Known.find(TMatchCache::AdvanceKey(G.Synth, G.Ppem, G.Gi));
    if (known != G.Face->Known.end() && known->second.Drawn) {
      // The pixels FreeType made for it in an earlier run.
      const TKnownGlyph& k = known->second;
      G.Left = k.Left;
      G.Top = k.Top;
      G.Width = k.Width;
      G.Rows = k.Rows;
      G.Pitch = k.Width;
      G.Bits = k.Bits;
      G.Pending = false;
    } else {
      // Loaded now; its advance is FreeType's again (the one known was FreeType's too).
      G = Rastered(Render(*G.Face, G.Synth, G.Ppem, G.Gi));
    }
    bytes_ += CachedBytes(G);
    return;
  }
  if (G.Outline.Empty()) return;
  bytes_ -= CachedBytes(G);
  G = Rastered(std::move(G));
  bytes_ += CachedBytes(G);
}

TGlyph TGlyphCache::Rastered(TGlyph g) {
  TMonoPixels pixels = g.Outline.Raster();
  g.Left = pixels.Left;
  g.Top = pixels.Top;
  g.Width = pixels.Width;
  g.Rows = pixels.Rows;
  g.Pitch = pixels.Width;
  g.Bits = std::move(pixels.Bits);
  if (OnDrawn && g.Face) OnDrawn(g);
  return g;
}

void TGlyphCache::Trim() {
  // The last glyph stays even when it alone exceeds the limit, which keeps the reference Glyph
  // returns valid. evictions_ lets a caller holding glyph pointers notice that some may be gone.
  while (bytes_ > limit_ && lru_.size() > 1) {
    auto& last = lru_.back();
    bytes_ -= CachedBytes(last.second);
    index_.erase(last.first);
    lru_.pop_back();
    ++evictions_;
  }
}

void TGlyphCache::SetLimit(std::size_t Bytes) {
  limit_ = Bytes;
  Trim();
}

TGlyph TGlyphCache::Render(TFace& from, unsigned synth, int ppem, FT_UInt gi) {
  ++renders_;
  TGlyph g;
  g.Face = &from;
  g.Synth = synth;
  g.Ppem = ppem;
  g.Gi = gi;
  FT_Face face = from.Open();
  if (!face) return g;
  if (from.CurrentPpem != ppem) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)) != 0) return g;
    from.CurrentPpem = ppem;
  }
  if (FT_Load_Glyph(face, gi, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  if (synth & kSynthBold) FT_GlyphSlot_Embolden(slot);
  if (synth & kSynthItalic) FT_GlyphSlot_Oblique(slot);
  // Rounds 26.6 fixed point to whole pixels: 480 (7.5) gives 8, 479 gives 7. Read after the
  // synthesis, since emboldening can widen the advance.
  g.Advance = int((slot->advance.x + 32) >> 6);
  // The pixels are made from the outline when the glyph is first drawn (Rastered).
  g.Outline.Take(slot);
  if (OnLoaded) OnLoaded(from, synth, ppem, gi, g.Advance);
  return g;
}

}  // namespace lyth::text
