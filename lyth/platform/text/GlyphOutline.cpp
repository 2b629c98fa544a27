/*
 * Keeps a copy of a FreeType glyph, since the slot it came from is overwritten by the next load,
 * and later turns it into pixels of one byte each. Rastering uses the copy up, so a second Raster
 * without a new Take returns no pixels.
 */
#include "lyth/platform/text/GlyphOutline.h"

namespace lyth::text {

bool TGlyphOutline::Take(FT_GlyphSlot Slot) {
  FT_Glyph copy = nullptr;
  glyph_.reset();
  if (FT_Get_Glyph(Slot, &copy) != 0) return false;
  glyph_.reset(copy);
  return true;
}

std::size_t TGlyphOutline::Bytes() const {
  if (!glyph_) return 0;
  std::size_t bytes = sizeof(FT_OutlineGlyphRec);
  if (glyph_->format == FT_GLYPH_FORMAT_OUTLINE) {
    const FT_Outline& o = reinterpret_cast<const FT_OutlineGlyphRec*>(glyph_.get())->outline;
    // A point costs a vector and a tag byte: with 16-byte vectors, 10 points and 2 contours add
    // 174.
    bytes += std::size_t(o.n_points) * (sizeof(FT_Vector) + 1) +
             std::size_t(o.n_contours) * sizeof(short);
  }
  return bytes;
}

TMonoPixels TGlyphOutline::Raster() {
  TMonoPixels out;
  if (!glyph_) return out;
  // FT_Glyph_To_Bitmap replaces the glyph by its bitmap (or leaves it on failure).
  FT_Glyph glyph = glyph_.release();
  const FT_Error error = FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_MONO, nullptr, 1);
  // glyph_ gave up ownership above, so this frees whichever glyph the call left, on the early
  // returns too.
  const std::unique_ptr<FT_GlyphRec, TDone> owned(glyph);
  if (error != 0 || glyph->format != FT_GLYPH_FORMAT_BITMAP) return out;
  const auto* bitmapGlyph = reinterpret_cast<const FT_BitmapGlyphRec*>(glyph);
  const FT_Bitmap& bm = bitmapGlyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0) return out;
  out.Left = bitmapGlyph->left;
  out.Top = bitmapGlyph->top;
  out.Width = int(bm.width);
  out.Rows = int(bm.rows);
  out.Bits.resize(std::size_t(out.Width) * std::size_t(out.Rows));
  const int srcPitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
  for (int r = 0; r < out.Rows; ++r) {
    // A negative pitch stores the bottom row first.
    const int srcRow = bm.pitch < 0 ? out.Rows - 1 - r : r;
    const unsigned char* src = bm.buffer + std::ptrdiff_t(srcRow) * srcPitch;
    std::uint8_t* dst = out.Bits.data() + std::ptrdiff_t(r) * out.Width;
    // The leftmost pixel is the byte's top bit: column 10 is read from byte 1, shifted right by 5.
    for (int c = 0; c < out.Width; ++c) dst[c] = (src[c >> 3] >> (7 - (c & 7))) & 1;
  }
  return out;
}

}  // namespace lyth::text
